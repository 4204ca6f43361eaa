#pragma once
// Sampling sources whose pixels are the colour bytes themselves (pf24bit, pf32bit, pfDevice) by
// byte offset: the positions of a chunk become offsets into the source in one vectorised pass, and
// each pixel is then two 32-bit loads and an average.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/CertifiedMapping.h"

namespace imgrectify {

class TBitmap;

// Where the pixels of a direct-format source lie. Offsets fit in int32: a picture holds at most
// 2^28 pixels of at most 4 bytes.
struct TDirectLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bytesPerPixel = 3;
    int32_t stride = 0;
    // Offset of the one pixel whose 4-byte load would pass the end of the pixels (the last pixel
    // of a pf24bit picture without row padding), or -1.
    int32_t unsafeOffset = -1;
};
TDirectLayout DirectLayoutOf(const TBitmap& source);

// For each pixel of a chunk: the offsets of its two samples (rounded and truncated position) and
// a mask that is 0xFFFFFF for a sample outside the source (which reads white) and 0 inside.
// fast[k] is 0 where the pixel must go the careful way: its position is not certain, or one of its
// samples is the unsafe pixel.
struct TChunkOffsets {
    int32_t first[kChunkColumns];
    int32_t second[kChunkColumns];
    uint32_t firstWhite[kChunkColumns];
    uint32_t secondWhite[kChunkColumns];
    int32_t fast[kChunkColumns];
};

void LocateChunk(const TDirectLayout& layout, const TChunkPositions& positions, int count, TChunkOffsets& out);

// The colour of pixel k of a located chunk in pf24bit byte order, in the low three bytes; the
// fourth byte is zero.
inline uint32_t DirectColor(const uint8_t* pixels, const TChunkOffsets& offsets, int k) {
    uint32_t a, b;
    std::memcpy(&a, pixels + offsets.first[k], 4);
    std::memcpy(&b, pixels + offsets.second[k], 4);
    a |= offsets.firstWhite[k];
    b |= offsets.secondWhite[k];
    return ((a & b) + (((a ^ b) >> 1) & 0x7F7F7F)) & 0xFFFFFF;
}

}  // namespace imgrectify
