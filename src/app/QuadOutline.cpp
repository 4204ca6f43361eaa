#include "app/QuadOutline.h"

#include "picture/Canvas.h"

namespace imgrectify {

TPoint TQuad::Corner(int i) const {
    switch (i) {
        case 1: return {X1, Y1};
        case 2: return {X2, Y2};
        case 3: return {X3, Y3};
        default: return {X4, Y4};
    }
}

void TQuad::SetCorner(int i, int32_t x, int32_t y) {
    switch (i) {
        case 1: X1 = x, Y1 = y; break;
        case 2: X2 = x, Y2 = y; break;
        case 3: X3 = x, Y3 = y; break;
        default: X4 = x, Y4 = y; break;
    }
}

void DrawQuadOutline(TBitmap& picture, const TQuad& quad) {
    TCanvas canvas(picture);
    canvas.SetPenColor(clRed);
    canvas.SetPenMode(TPenMode::pmNotXor);
    canvas.MoveTo(quad.X1, quad.Y1);
    canvas.LineTo(quad.X2, quad.Y2);
    canvas.LineTo(quad.X3, quad.Y3);
    canvas.LineTo(quad.X4, quad.Y4);
    canvas.LineTo(quad.X1, quad.Y1);
}

}  // namespace imgrectify
