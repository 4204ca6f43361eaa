#pragma once
// The outline the user drags over the working picture and DrawQuadOutline, which draws it into
// the picture's own pixels with an invertible pen.
#include <cstdint>

#include "engine/QuadRecord.h"

namespace imgrectify {

class TBitmap;

// Corners 1 to 4 in picture pixel coordinates (x to the right, y downwards, (0, 0) the top-left
// pixel), not clamped to the picture. X1 = -1 marks that no outline was made on the picture.
struct TQuad {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;

    TPoint Corner(int i) const;  // i = 1..4
    void SetCorner(int i, int32_t x, int32_t y);
    friend bool operator==(const TQuad&, const TQuad&) = default;
};

// Draws the closed outline 1-2-3-4-1 into picture: red pen in NOT-XOR mode, each line up to but
// not including its end point. Drawing the same outline again restores every pixel.
void DrawQuadOutline(TBitmap& picture, const TQuad& quad);

}  // namespace imgrectify
