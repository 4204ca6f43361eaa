#pragma once
// pf32bit pictures with alpha in use hold their colours multiplied by alpha (as drawn over
// black); files hold them straight. The two conversions of one 8-bit channel.
#include <algorithm>
#include <cstdint>

namespace imgrectify {

constexpr uint8_t PremultipliedChannel(unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>((colour * alpha + 127) / 255);
}

// Colour 0 where alpha is 0, where nothing of the colour is left.
constexpr uint8_t StraightChannel(unsigned colour, unsigned alpha) {
    if (alpha == 0) return 0;
    return static_cast<uint8_t>(std::min(255u, (colour * 255 + alpha / 2) / alpha));
}

}  // namespace imgrectify
