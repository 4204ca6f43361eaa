#include "app/OutlineEditor.h"

#include <utility>

#include "engine/PointDistance.h"

namespace imgrectify {

namespace {

// The first corner (1..4) within HitRadius of (x, y), or 0.
int CornerAt(const TQuad& quad, int32_t x, int32_t y) {
    for (int i = 1; i <= 4; ++i) {
        const TPoint c = quad.Corner(i);
        if (PointDistance(x, y, c.X, c.Y) < HitRadius) return i;
    }
    return 0;
}

}  // namespace

void TOutlineEditor::Draw(TBitmap& picture) {
    DrawQuadOutline(picture, state_.Quad);
    changed_.push_back(state_.Quad);
}

void TOutlineEditor::MouseDown(TBitmap& picture, int32_t x, int32_t y) {
    if (state_.QuadDragging) Draw(picture);  // a further button restarts: nothing may stay behind
    if (!state_.QuadShown) {
        state_.Quad = TQuad{x, y, x, y, x, y, x, y};
        state_.QuadDragging = true;
        return;
    }
    state_.ActiveCorner = CornerAt(state_.Quad, x, y);
    if (state_.ActiveCorner != 0) return;
    state_.QuadShown = false;
    Draw(picture);
}

bool TOutlineEditor::MouseMove(TBitmap& picture, int32_t x, int32_t y) {
    TQuad& q = state_.Quad;
    if (state_.QuadDragging) {
        Draw(picture);
        q.X3 = x, q.Y3 = y;
        q.X2 = x, q.Y2 = q.Y1;
        q.X4 = q.X1, q.Y4 = y;
        Draw(picture);
    } else if (state_.QuadShown) {
        Draw(picture);
        if (state_.ActiveCorner >= 1 && state_.ActiveCorner <= 4) q.SetCorner(state_.ActiveCorner, x, y);
        Draw(picture);
    }
    return OnCorner(x, y);
}

void TOutlineEditor::MouseUp() {
    if (state_.QuadDragging) {
        state_.QuadDragging = false;
        state_.QuadShown = true;
    }
    if (state_.ActiveCorner > 0) state_.ActiveCorner = 0;
}

void TOutlineEditor::ResetForCorrect(TBitmap& picture) {
    if (Drawn()) Draw(picture);
    state_.ActiveCorner = 0;
    state_.QuadShown = false;
    state_.QuadDragging = false;
}

void TOutlineEditor::ResetForOpen() {
    state_.QuadShown = false;
    state_.QuadDragging = false;
    state_.ActiveCorner = 0;
    state_.Quad.X1 = -1;
}

void TOutlineEditor::Toggle(TBitmap& picture) { Draw(picture); }

bool TOutlineEditor::OnCorner(int32_t x, int32_t y) const { return CornerAt(state_.Quad, x, y) != 0; }

std::vector<TQuad> TOutlineEditor::TakeChangedOutlines() { return std::exchange(changed_, {}); }

}  // namespace imgrectify
