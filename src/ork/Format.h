#pragma once
// printf-style formatting of the program's message templates into std::string.
#include <cstdarg>
#include <string>

namespace imgrectify {

std::string FormatText(const char* templ, ...) __attribute__((format(printf, 1, 2)));

}  // namespace imgrectify
