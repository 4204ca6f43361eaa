#include "engine/ResampleRow.h"

#include "engine/GetPixelColor.h"

namespace imgrectify {

namespace {
TPackedColor AveragePacked(TPackedColor first, TPackedColor second) {
    TPackedColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t channel = (((first >> shift) & 0xFF) + ((second >> shift) & 0xFF)) / 2;
        result |= channel << shift;
    }
    return result;
}
}  // namespace

uint32_t SamplePixel(const TBitmap& source, const TSourcePosition& p) {
    const TPackedColor first = GetPixelColor(source, p.xr, p.yr);
    if (p.xr == p.xt && p.yr == p.yt) return first;
    // The second pixel keeps the rounded coordinate on an axis where rounding and truncation agree.
    const int32_t x2 = p.xr != p.xt ? p.xt : p.xr;
    const int32_t y2 = p.yr != p.yt ? p.yt : p.yr;
    return AveragePacked(first, GetPixelColor(source, x2, y2));
}

void ResampleRowExact(const TBitmap& source, const TMapping& mapping, int32_t j, int32_t width,
                      uint8_t* outRow) {
    for (int32_t i = 0; i < width; ++i) {
        const TPackedColor c = SamplePixel(source, MapPixelExact(mapping, i, j));
        outRow[3 * i] = static_cast<uint8_t>(c >> 16);
        outRow[3 * i + 1] = static_cast<uint8_t>(c >> 8);
        outRow[3 * i + 2] = static_cast<uint8_t>(c);
    }
}

}  // namespace imgrectify
