#pragma once
// The reference of the exact resampling, kept apart from the production code it checks: pixel by
// pixel, each position in extended precision, each colour through TBitmap::Pixel.
#include <cstdint>

#include "engine/Mapping.h"
#include "picture/Color.h"

namespace imgrectify {

class TBitmap;

// Colour of pixel (x, y); white outside the picture. Palette formats read through the palette,
// 16-bit and 32-bit formats through their masks.
TColor GetPixelColor(const TBitmap& picture, int32_t x, int32_t y);

// The colour of an output pixel from its source position: the pixel at the rounded position,
// averaged channel by channel (remainder dropped) with the pixel at the truncated position.
TColor ReferenceSample(const TBitmap& source, const TSourcePosition& p);

// Writes pixels 0..width-1 of output row j (blue, green, red bytes). On an error the pixels
// before the failing one are written.
void ReferenceResampleRow(const TBitmap& source, const TMapping& mapping, int32_t j, int32_t width, uint8_t* outRow);

}  // namespace imgrectify
