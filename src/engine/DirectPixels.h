#pragma once
// Sampling sources whose pixels start with their blue, green and red bytes by
// address: the positions of a chunk become addresses in the source in one vectorised pass, and
// each pixel is then two 32-bit loads and an average.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/CertifiedMapping.h"
#include "picture/Color.h"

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

// For each pixel of a chunk, where its two samples (at the rounded and at the truncated
// position) are read: four bytes from there hold the sample's blue, green and red. A sample
// outside the source reads a white pixel held aside. fast[k] is 0 where the pixel must go the
// careful way (its position is not certain, or one of its samples is the unsafe pixel); its
// addresses then point at the white pixel too, so that reading them is harmless.
// Addresses are held as integers, which lets the locating loop be vectorised.
struct TChunkAddresses {
    uint64_t first[kChunkColumns];
    uint64_t second[kChunkColumns];
    int32_t fast[kChunkColumns];
};

// Fills out for the first count pixels of positions and the rest of their last segment (see
// MapChunk); returns how many of those are not fast.
int LocateChunk(const TDirectLayout& layout, const uint8_t* pixels, const TChunkPositions& positions, int count,
                TChunkAddresses& out);

// Pixel k of a located chunk as the bytes of a pf24bit pixel (blue, green, red), followed by a
// zero byte.
inline uint32_t DirectColor(const TChunkAddresses& addresses, int k) {
    uint32_t a, b;
    std::memcpy(&a, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(addresses.first[k])), 4);
    std::memcpy(&b, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(addresses.second[k])), 4);
    return AverageChannels(a, b) & 0xFFFFFF;
}

// Pixels 0 .. segments * kSegmentColumns - 1 of a located chunk whose pixels are all fast, as
// DirectColor gives them, written as three bytes each from out. False (and nothing written) where
// the active instruction set has no kernel for it.
bool EmitFastSegments(const TChunkAddresses& addresses, int segments, uint8_t* out);

// Whether every sample of a certified chunk of count columns lies inside the source, away from
// its last row and column: its first and last anchors lie at least two pixels inside on both
// axes, which (TChunkAnchors) keeps every position of the chunk at least 1 - 2^-20 inside, so
// that both samples of every pixel, certain or not, are whole 4-byte loads from the pixels.
// Also false for sources of 2^15 pixels or more in width or height.
bool LiesInside(const TDirectLayout& layout, const TChunkAnchors& anchors, int count);

// A chunk that lies inside, located straight from its anchors: the byte offsets of the two
// samples of each pixel from the first pixel, and bit k % 8 of certain[k / 8] clear where pixel
// k's position is not certain (its offsets then mean nothing, but are inside too). Its positions
// are interpolated in fixed point, so that a few more pixels than MapChunk's may be left
// uncertain, never fewer. The bits of the columns past the chunk's are set.
struct TInsideOffsets {
    uint32_t first[kChunkColumns];
    uint32_t second[kChunkColumns];
    uint8_t certain[kChunkColumns / kSegmentColumns];
};

// Whether the active instruction set has the two steps below.
bool CanLocateInside();

// Fills out for the count columns of a chunk that LiesInside (the columns past count, to the end
// of the last segment, get offsets too), and asks the cache for the samples' bytes in pixels.
void LocateInsideChunk(const TDirectLayout& layout, const uint8_t* pixels, const TChunkAnchors& anchors, int count,
                       TInsideOffsets& out);

// Writes the count pixels of a located chunk from out as three bytes each, as DirectColor gives
// them; those not certain get bytes that mean nothing.
void EmitInsideChunk(const uint8_t* pixels, const TInsideOffsets& offsets, int count, uint8_t* out);

}  // namespace imgrectify
