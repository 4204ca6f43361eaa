#pragma once
#include <cstdint>

namespace imgrectify {

class TBitmap;

// Packed colour: red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
using TPackedColor = uint32_t;
inline constexpr TPackedColor kWhite = 0xFFFFFF;
inline constexpr TPackedColor kBlack = 0;

// Colour of pixel (x, y); white outside the picture. Palette formats read through the palette,
// 16-bit formats through their masks, 24-bit, 32-bit and device pixels as the blue, green and
// red bytes held.
TPackedColor GetPixelColor(const TBitmap& picture, int32_t x, int32_t y);

}  // namespace imgrectify
