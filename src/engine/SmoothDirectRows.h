#pragma once
// The smooth filters' way for pictures whose pixels start with their blue, green and red bytes
// (24 and 32 bits): read straight from the rows on the widest vector unit the processor has.
#include <cstddef>
#include <cstdint>

#include "engine/SmoothSampling.h"
#include "engine/SourceReaders.h"

namespace imgrectify::smooth {

struct TDirectRows {
    const uint8_t* bits = nullptr;
    size_t stride = 0;
    size_t byteCount = 0;
    int32_t width = 0, height = 0;
    int bytesPerPixel = 3;
    const TSmoothPlan* plan = nullptr;
    const TReaderSampler<TDirectReader>* border = nullptr;  // footprints crossing the border
};

// Fills result row j (width pixels of three bytes at out).
void DirectRow(const TDirectRows& rows, int32_t j, int32_t width, uint8_t* out);

}  // namespace imgrectify::smooth
