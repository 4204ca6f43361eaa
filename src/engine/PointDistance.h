#pragma once
#include <cstdint>

namespace imgrectify {

// Euclidean distance of (x1, y1) and (x2, y2). The squares and their sum are 32-bit and wrap;
// a wrapped, negative sum has no root and gives 0.0.
double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace imgrectify
