#pragma once
// The source positions of an output row evaluated fast in plain double, each with a proof that it
// rounds and truncates to the integers the reference evaluation (MapPixelExact) gives. A position
// is certain when its proven error bound keeps it strictly inside one interval between consecutive
// multiples of 1/2: rounding and truncation are constant on such an interval, and the reference
// evaluation of a certain pixel raises no error. Other pixels are left to MapPixelExact.
#include <cstdint>

#include "engine/Mapping.h"

namespace imgrectify {

// Output row j in the form the fast evaluation uses. For output column i (as a real number):
//   sx = (nx0 + nx1 i) / (d0 + d1 i),  sy = (ny0 + ny1 i) / (d0 + d1 i),
// and the error radii en*(i) = en*0 + en*1 i, ed(i) = ed0 + ed1 i of the two numerators and the
// denominator (CertifiedMapping.cpp proves them).
struct TRowMapping {
    // False when the row's magnitudes leave the range the proof covers (or a coefficient is not
    // finite): then every pixel of the row takes the reference evaluation.
    bool usable = false;
    double nx0 = 0, nx1 = 0, ny0 = 0, ny1 = 0, d0 = 0, d1 = 0;
    double enx0 = 0, enx1 = 0, eny0 = 0, eny1 = 0, ed0 = 0, ed1 = 0;
    // Upper bounds of 16 |n0 d1 - n1 d0| |d1| for the two axes: how much the positions bend.
    double bendX = 0, bendY = 0;
    // One certificate for every chunk of the row, when it holds over the whole row with small
    // tolerances (CertifiedMapping.cpp): then the chunks take these instead of their own.
    bool certifiedWhole = false;
    double wholeToleranceX = 0, wholeToleranceY = 0;
};

// Row j of an output picture of the given width (at least 1).
TRowMapping PrepareRowMapping(const TMapping& mapping, int32_t j, int32_t width);

inline constexpr int kChunkColumns = 256;
// Columns evaluated together; kChunkColumns is a multiple of it.
inline constexpr int kSegmentColumns = 8;

// Rounded and truncated source positions of up to kChunkColumns consecutive output pixels.
// Where certain[k] is 0 the four integers mean nothing.
struct TChunkPositions {
    int32_t xr[kChunkColumns];
    int32_t xt[kChunkColumns];
    int32_t yr[kChunkColumns];
    int32_t yt[kChunkColumns];
    int32_t certain[kChunkColumns];
};

// Segments of kSegmentColumns columns that cover count columns.
inline constexpr int SegmentsOf(int count) { return (count + kSegmentColumns - 1) / kSegmentColumns; }

inline constexpr int kMostAnchors = kChunkColumns / kSegmentColumns + 1;

// A certified chunk before its positions are interpolated: the fast positions at the anchors
// (its first column and every kSegmentColumns-th after it, through the end of its last segment)
// and the tolerances that certify the positions in between on the two axes. Every anchor lies
// within C of the segment between the first and the last anchor, C < 1/3 (the proof's steps 4
// and 6), and every interpolated position within 2^-20 of the segment between its two anchors.
struct TChunkAnchors {
    double x[kMostAnchors];
    double y[kMostAnchors];
    double toleranceX = 0;
    double toleranceY = 0;
};

// The first step of MapChunk: false when the chunk cannot be certified as a whole; otherwise
// out holds the anchors of its SegmentsOf(count) segments.
bool AnchorChunk(const TRowMapping& row, int32_t firstColumn, int count, TChunkAnchors& out);

// The second: the positions of the segments' columns from their anchors, as MapChunk gives them.
void InterpolateChunk(const TChunkAnchors& anchors, int count, TChunkPositions& out);

// Positions of columns firstColumn .. firstColumn + count - 1 (1 <= count <= kChunkColumns) of a
// usable row. Returns false when the chunk cannot be certified as a whole (its denominator comes
// near zero); out then means nothing. Otherwise, for every k with certain[k] = 1,
// (xr[k], xt[k], yr[k], yt[k]) equals MapPixelExact(mapping, firstColumn + k, j) and that
// evaluation raises no error. The entries from count up to the next multiple of
// kSegmentColumns are filled too, with positions of magnitude below 2^30 that mean nothing.
bool MapChunk(const TRowMapping& row, int32_t firstColumn, int count, TChunkPositions& out);

}  // namespace imgrectify
