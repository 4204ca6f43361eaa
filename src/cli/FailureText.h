#pragma once
// The text a failure shows on the terminal: what the window's error box would show.
#include <exception>
#include <string>

namespace imgrectify {

// The message with a full stop appended when its last character's code lies above that of
// '.', as the error box does ("... (.xyz)" stays, "JPEG error #53" becomes "JPEG error #53.").
std::string ErrorBoxText(const std::string& message);

// ErrorBoxText of the failure's message; failure must hold an exception.
std::string FailureText(const std::exception_ptr& failure);

}  // namespace imgrectify
