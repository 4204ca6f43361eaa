#include "engine/GetPixelColor.h"

#include "picture/Bitmap.h"

namespace imgrectify {

namespace {
TPackedColor Pack(uint8_t blue, uint8_t green, uint8_t red) {
    return (TPackedColor{blue} << 16) | (TPackedColor{green} << 8) | red;
}
}  // namespace

TPackedColor GetPixelColor(const TBitmap& picture, int32_t x, int32_t y) {
    if (y < 0 || y >= picture.Height() || x < 0 || x >= picture.Width()) return kWhite;
    const uint8_t* row = picture.ConstScanLine(y);
    switch (picture.PixelFormat()) {
        case TPixelFormat::pf24bit: return Pack(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice: return Pack(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
        default: {
            const TRGBQuad c = picture.Pixel(x, y);
            return Pack(c.rgbBlue, c.rgbGreen, c.rgbRed);
        }
    }
}

}  // namespace imgrectify
