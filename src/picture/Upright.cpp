#include "picture/Upright.h"

#include <cstring>

namespace imgrectify {
namespace {

// Where the upright pixel (x, y) lies in the stored picture of width w and height h.
struct TStoredPosition {
    int orientation;
    int w;
    int h;
    void Of(int x, int y, int& sx, int& sy) const {
        switch (orientation) {
            case 2: sx = w - 1 - x; sy = y; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sx = x; sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: sx = x; sy = y; break;
        }
    }
};

// Pixels narrower than a byte: index at bit position x * bits, most significant bits first.
int PackedIndex(const uint8_t* row, int x, int bits) {
    const int bit = x * bits;
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
}

void SetPackedIndex(uint8_t* row, int x, int bits, int index) {
    const int bit = x * bits;
    const int shift = 8 - bits - (bit & 7);
    const int mask = ((1 << bits) - 1) << shift;
    row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~mask) | (index << shift));
}

}  // namespace

TBitmap TurnedUpright(const TBitmap& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.Empty()) return picture;
    const bool swapsSides = orientation >= 5;
    const int width = swapsSides ? picture.Height() : picture.Width();
    const int height = swapsSides ? picture.Width() : picture.Height();
    TBitmap upright(width, height, picture.PixelFormat());
    upright.SetPalette(picture.Palette());
    if (picture.HasBitFields()) upright.SetBitFields(picture.Masks());
    upright.SetAlphaInUse(picture.AlphaInUse());

    const TStoredPosition stored{orientation, picture.Width(), picture.Height()};
    const int bits = BitsPerPixel(picture.PixelFormat());
    const size_t bytes = static_cast<size_t>(bits / 8);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = upright.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            int sx = 0;
            int sy = 0;
            stored.Of(x, y, sx, sy);
            const uint8_t* in = picture.ConstScanLine(sy);
            if (bits < 8) {
                SetPackedIndex(out, x, bits, PackedIndex(in, sx, bits));
            } else {
                std::memcpy(out + bytes * static_cast<size_t>(x), in + bytes * static_cast<size_t>(sx), bytes);
            }
        }
    }
    return upright;
}

}  // namespace imgrectify
