#pragma once
// The perspective mapping of the smooth filters: from the result's rectangle [0, W] x [0, H]
// (continuous coordinates, result pixel (i, j) centred at (i + 0.5, j + 0.5)) onto the outline in
// the source, corner 1 at (0, 0), 2 at (W, 0), 3 at (W, H), 4 at (0, H).
#include <array>
#include <cstdint>

#include "engine/QuadRecord.h"

namespace imgrectify {

// x = (a u + b v + c) / w, y = (d u + e v + f) / w, w = g u + h v + 1.
struct THomography {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0, g = 0, h = 0;
};

// The mapping of the width x height rectangle onto corners 1..4 (top-left, top-right,
// bottom-right, bottom-left). Throws Error "所选区域没有面积，无法矫正" when three corners lie on one
// line or the rectangle is empty, where no such mapping exists.
THomography RectangleToQuad(const std::array<TPointF, 4>& corners, int32_t width, int32_t height);

}  // namespace imgrectify
