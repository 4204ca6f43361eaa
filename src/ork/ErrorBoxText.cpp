#include "ork/ErrorBoxText.h"

namespace imgrectify {

std::string ErrorBoxText(const std::string& message) {
    // In UTF-8 every byte of a multi-byte character lies above '.', so the last byte decides
    // as the last character's code would.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

}  // namespace imgrectify
