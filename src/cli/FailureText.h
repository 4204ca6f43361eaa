#pragma once
// The text a failure shows on the terminal: what the window's error box would show.
#include <exception>
#include <string>

#include "ork/ErrorBoxText.h"

namespace imgrectify {

// ErrorBoxText of the failure's message; failure must hold an exception.
std::string FailureText(const std::exception_ptr& failure);

}  // namespace imgrectify
