#pragma once
// The reference evaluation of one output row: where each output pixel comes from (Mapping.h)
// and how the source is sampled there, pixel by pixel in extended precision. RectifyQuad uses the
// fast evaluation (ResampleFast.h), which is checked against this one and falls back on its
// per-pixel parts wherever it cannot prove its own result equal.
#include <cstdint>

#include "engine/Mapping.h"

namespace imgrectify {

class TBitmap;

// The colour of an output pixel from its source position: the pixel at the rounded position,
// averaged channel by channel (remainder dropped) with the pixel at the truncated position
// whenever the two differ. Positions outside the source read as white.
uint32_t SamplePixel(const TBitmap& source, const TSourcePosition& p);

// Writes pixels 0..width-1 of output row j (blue, green, red bytes) with the reference
// evaluation. On an error the pixels before the failing one are written.
void ResampleRowExact(const TBitmap& source, const TMapping& mapping, int32_t j, int32_t width,
                      uint8_t* outRow);

}  // namespace imgrectify
