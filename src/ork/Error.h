#pragma once
// The program's failures: an exception naming its message in the message table and carrying
// the values the message shows. what() is the table's text, exactly what the error box shows
// in the program's own language.
#include <stdexcept>
#include <string>
#include <vector>

#include "ork/Messages.h"

namespace imgrectify {

class Error : public std::runtime_error {
public:
    Error(TMessage message, std::vector<std::string> values = {})
        : std::runtime_error(MessageText(message, values)), message_(message), values_(std::move(values)) {}
    // A text the table does not hold (a library's own words): shown as it is.
    explicit Error(const std::string& text) : Error(TMessage::Text, {text}) {}

    TMessage Message() const { return message_; }
    const std::vector<std::string>& Values() const { return values_; }

private:
    TMessage message_;
    std::vector<std::string> values_;
};

}  // namespace imgrectify
