#pragma once
// One colour as the program passes it around: red in bits 0-7, green in 8-15, blue in 16-23
// (the packing of the window framework's colours), bits 24-31 zero.
#include <cstdint>

namespace imgrectify {

using TColor = uint32_t;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor kWhite = 0xFFFFFF;
inline constexpr TColor kBlack = 0;

inline constexpr TColor ColorOf(uint8_t red, uint8_t green, uint8_t blue) {
    return red | (TColor{green} << 8) | (TColor{blue} << 16);
}
inline constexpr uint8_t RedOf(TColor c) { return static_cast<uint8_t>(c); }
inline constexpr uint8_t GreenOf(TColor c) { return static_cast<uint8_t>(c >> 8); }
inline constexpr uint8_t BlueOf(TColor c) { return static_cast<uint8_t>(c >> 16); }

// Each of the four bytes of a and b averaged on its own, the remainder dropped: (a + b) div 2
// per channel, whatever order the channels are packed in.
inline constexpr uint32_t AverageChannels(uint32_t a, uint32_t b) {
    return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7F);
}

// Writes c as the blue, green and red bytes of a pf24bit pixel.
inline void StoreColor(uint8_t* pixel, TColor c) {
    pixel[0] = BlueOf(c);
    pixel[1] = GreenOf(c);
    pixel[2] = RedOf(c);
}

}  // namespace imgrectify
