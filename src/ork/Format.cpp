#include "ork/Format.h"

#include <cstdio>
#include <vector>

namespace imgrectify {

std::string FormatText(const char* templ, ...) {
    va_list args;
    va_start(args, templ);
    va_list probe;
    va_copy(probe, args);
    const int length = std::vsnprintf(nullptr, 0, templ, probe);
    va_end(probe);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), templ, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

}  // namespace imgrectify
