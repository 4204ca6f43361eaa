#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

namespace imgrectify::fuzz {
namespace {

size_t PaletteSizeOf(TPixelFormat format) {
    return IsPaletteFormat(format) ? size_t{1} << BitsPerPixel(format) : 0;
}

// Multiplied by alpha, no colour byte can exceed its alpha byte.
bool ColoursWithinAlpha(const TBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* p = picture.ConstScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) return false;
        }
    }
    return true;
}

// Sums every byte of the rows so that a buffer shorter than its rows is read past its end.
unsigned TouchEveryByte(const TBitmap& picture) {
    unsigned sum = 0;
    const uint8_t* bits = picture.ConstBits();
    for (size_t i = 0; i < picture.ByteCount(); ++i) sum += bits[i];
    return sum;
}

}  // namespace

void Finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

void PictureInvariants(const TBitmap& picture) {
    if (picture.Width() < 0 || picture.Height() < 0 ||
        int64_t{picture.Width()} * picture.Height() > kMaxPixelCount) {
        Finding("picture size outside the allowed range");
    }
    if (picture.Stride() != RowStride(picture.Width(), picture.PixelFormat())) Finding("row stride");
    if (picture.Palette().size() != PaletteSizeOf(picture.PixelFormat())) Finding("palette size");
    if (picture.AlphaInUse() && picture.PixelFormat() != TPixelFormat::pf32bit) {
        Finding("alpha in use on a picture without an alpha byte");
    }
    if (picture.AlphaInUse() && !ColoursWithinAlpha(picture)) Finding("colour above its alpha");
    volatile unsigned sink = TouchEveryByte(picture);
    (void)sink;
}

}  // namespace imgrectify::fuzz
