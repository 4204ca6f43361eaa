#pragma once
#include "engine/Mapping.h"
#include "engine/QuadRecord.h"
#include "ork/orkmath.h"

namespace imgrectify {

class TBitmap;

// The output size for corners p1..p4 (top-left, top-right, bottom-right, bottom-left): the
// larger rounded length of the top and bottom edges by the larger of the left and right ones.
struct TOutputSize {
    int32_t width = 0;
    int32_t height = 0;
};
TOutputSize ComputeOutputSize(TPoint p1, TPoint p2, TPoint p3, TPoint p4);

// The 8 x 8 system whose solution is m1..m8, mapping corner 1 to output position (1, 1),
// corner 2 to (W, 1), corner 3 to (W, H) and corner 4 to (1, H). Matrix 9 x 9 and vector of 10,
// 1-based, index 0 left at zero; entries are 32-bit wrapping integer products made double.
void BuildMappingSystem(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int32_t width,
                        int32_t height, TFloatMatrix& matrix, TFloatVector& rhs);

// Resampling threads chosen by the machine and the output size.
inline constexpr int kAutomaticThreads = 0;

// Straightens the quadrilateral p1..p4 of source into output: sets output to pf24bit and its
// size, solves the mapping and fills every pixel by mapping it back into the source. Raises
// EMathError where the arithmetic fails (output then holds the pixels written before the failing
// one, in row-major order) and Error "Picture is too large" before taking any memory for an
// oversized output. threadCount: kAutomaticThreads or a number of threads to resample with; the
// result does not depend on it.
void RectifyQuad(const TBitmap& source, TBitmap& output, TPoint p1, TPoint p2, TPoint p3,
                 TPoint p4, int threadCount = kAutomaticThreads);

// RectifyQuad into an output of the given size instead of the edge rule's.
void RectifyQuadToSize(const TBitmap& source, TBitmap& output, TPoint p1, TPoint p2, TPoint p3, TPoint p4,
                       TOutputSize size, int threadCount = kAutomaticThreads);

// Sizing and solve alone: the mapping RectifyQuad would resample with.
TMapping SolveMapping(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int32_t width, int32_t height);

}  // namespace imgrectify
