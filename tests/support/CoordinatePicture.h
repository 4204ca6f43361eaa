#pragma once
// A picture whose every pixel tells where it came from, for checking where samples were taken.
#include <cstdint>

#include "picture/Bitmap.h"

namespace imgrectify::testing {

// pf24bit; pixel (x, y) has blue = x, green = y, red = x + 2y, each mod 256.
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

// The same colours as a pf32bit picture whose bit fields put red in the low byte and blue in the
// third: pixel bytes red, green, blue, 0.
inline TBitmap RedFirstPicture(const TBitmap& blueFirst) {
    TBitmap picture(blueFirst.Width(), blueFirst.Height(), TPixelFormat::pf32bit);
    picture.SetBitFields({0x000000FF, 0x0000FF00, 0x00FF0000});
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const TRGBQuad c = blueFirst.Pixel(x, y);
            row[4 * x] = c.rgbRed;
            row[4 * x + 1] = c.rgbGreen;
            row[4 * x + 2] = c.rgbBlue;
        }
    }
    return picture;
}

}  // namespace imgrectify::testing
