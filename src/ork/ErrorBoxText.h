#pragma once
#include <string>

namespace imgrectify {

// What the error box shows for a message: a full stop is appended when the message's last
// character's code lies above that of '.' ("... (.xyz)" stays, "JPEG error #53" gets one).
std::string ErrorBoxText(const std::string& message);

}  // namespace imgrectify
