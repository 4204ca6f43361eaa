#include "picture/PixelPen.h"

#include <bit>
#include <limits>

namespace imgrectify {
namespace {

struct TRgb {
    int red, green, blue;
};

TRgb Components(TColor color) {
    return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
            static_cast<int>((color >> 16) & 0xFF)};
}

uint32_t NearestPaletteIndex(const std::vector<TRGBQuad>& palette, TRgb c) {
    uint32_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (uint32_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].rgbRed - c.red;
        const int dg = palette[i].rgbGreen - c.green;
        const int db = palette[i].rgbBlue - c.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// A channel level 0..255 placed under its mask, scaled to the mask's width.
uint32_t UnderMask(int level, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint64_t maximum = mask >> shift;
    return (static_cast<uint32_t>((static_cast<uint64_t>(level) * maximum + 127) / 255) << shift) & mask;
}

// Only explicit bit fields are taken from the picture: its masks are not kept up to date for
// formats that have fixed ones.
TColorMasks ChannelMasks(const TBitmap& picture) {
    if (picture.PixelFormat() == TPixelFormat::pf24bit) return {0xFF0000, 0x00FF00, 0x0000FF};
    if (picture.HasBitFields()) return picture.Masks();
    return DefaultMasks(picture.PixelFormat());
}

}  // namespace

TPixelPen::TPixelPen(const TBitmap& picture, TColor color, TPenMode mode)
    : bits_(BitsPerPixel(picture.PixelFormat())), notXor_(mode == TPenMode::pmNotXor) {
    const TRgb c = Components(color);
    if (IsPaletteFormat(picture.PixelFormat())) {
        colourBits_ = (uint32_t{1} << bits_) - 1;
        penValue_ = NearestPaletteIndex(picture.Palette(), c);
        return;
    }
    const TColorMasks masks = ChannelMasks(picture);
    colourBits_ = masks.red | masks.green | masks.blue;
    penValue_ = UnderMask(c.red, masks.red) | UnderMask(c.green, masks.green) |
                UnderMask(c.blue, masks.blue);
}

}  // namespace imgrectify
