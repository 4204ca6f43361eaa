#pragma once
// Pictures and helpers shared by the engine tests.
#include <cstdint>

#include "support/ReferenceResample.h"
#include "picture/Bitmap.h"
#include "support/CoordinatePicture.h"

namespace imgrectify::testing {

// The colour CoordinatePicture holds at (x, y), packed.
inline TColor CoordinateColor(int x, int y) {
    return (static_cast<TColor>(x & 0xFF) << 16) | (static_cast<TColor>(y & 0xFF) << 8) |
           static_cast<TColor>((x + 2 * y) & 0xFF);
}

// Channel-wise (a + b) div 2 of two packed colours.
inline TColor Average(TColor a, TColor b) {
    TColor r = 0;
    for (int s = 0; s <= 16; s += 8) r |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
    return r;
}

// Packed colour of output pixel (x, y) of a pf24bit picture.
inline TColor OutputColor(const TBitmap& picture, int x, int y) {
    const uint8_t* p = picture.ConstScanLine(y) + 3 * x;
    return (TColor{p[0]} << 16) | (TColor{p[1]} << 8) | p[2];
}

}  // namespace imgrectify::testing
