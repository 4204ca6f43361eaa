/*
 * Works out the colours a resampled row should have: each output pixel is mapped to a source
 * position, whose two source pixels are averaged and stored.
 */
#include "support/ReferenceResample.h"

#include "picture/Bitmap.h"

namespace imgrectify {

TColor GetPixelColor(const TBitmap& picture, int32_t x, int32_t y) {
    if (y < 0 || y >= picture.Height() || x < 0 || x >= picture.Width()) return kWhite;
    const TRGBQuad c = picture.Pixel(x, y);
    return ColorOf(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

TColor ReferenceSample(const TBitmap& source, const TSourcePosition& p) {
    return AverageChannels(GetPixelColor(source, p.xr, p.yr), GetPixelColor(source, p.xt, p.yt));
}

void ReferenceResampleRow(const TBitmap& source, const TMapping& mapping, int32_t j, int32_t width, uint8_t* outRow) {
    // Pixels are packed three bytes apart, so outRow needs 3 * width bytes.
    for (int32_t i = 0; i < width; ++i) StoreColor(outRow + 3 * i, ReferenceSample(source, MapPixelExact(mapping, i, j)));
}

}  // namespace imgrectify
