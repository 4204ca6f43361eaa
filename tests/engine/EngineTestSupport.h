#pragma once
// Pictures and helpers shared by the engine tests.
#include <cstdint>

#include "engine/GetPixelColor.h"
#include "picture/Bitmap.h"

namespace imgrectify::testing {

// A pf24bit picture whose pixel (x, y) has blue = x, green = y, red = x + 2y (each mod 256),
// so every sample tells where it came from.
inline TBitmap CoordinatePicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x + 2 * y);
        }
    }
    return picture;
}

inline TPackedColor CoordinateColor(int x, int y) {
    return (static_cast<TPackedColor>(x & 0xFF) << 16) | (static_cast<TPackedColor>(y & 0xFF) << 8) |
           static_cast<TPackedColor>((x + 2 * y) & 0xFF);
}

// Channel-wise (a + b) div 2 of two packed colours.
inline TPackedColor Average(TPackedColor a, TPackedColor b) {
    TPackedColor r = 0;
    for (int s = 0; s <= 16; s += 8) r |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
    return r;
}

// Packed colour of output pixel (x, y) of a pf24bit picture.
inline TPackedColor OutputColor(const TBitmap& picture, int x, int y) {
    const uint8_t* p = picture.ConstScanLine(y) + 3 * x;
    return (TPackedColor{p[0]} << 16) | (TPackedColor{p[1]} << 8) | p[2];
}

}  // namespace imgrectify::testing
