#pragma once
// The program's failures: one exception type whose text is exactly what the error box shows.
#include <stdexcept>
#include <string>

namespace imgrectify {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace imgrectify
