#include "app/OutlineEditor.h"

#include <utility>

#include "engine/PointDistance.h"

namespace imgrectify {

namespace {

}  // namespace

int TOutlineEditor::CornerAt(int32_t x, int32_t y, const TCornerTest& onCorner) const {
    for (int i = 1; i <= 4; ++i) {
        const TPoint c = state_.Quad.Corner(i);
        if (onCorner ? onCorner(c) : PointDistance(x, y, c.X, c.Y) < HitRadius) return i;
    }
    return 0;
}

void TOutlineEditor::Draw(TBitmap& picture) {
    DrawQuadOutline(picture, state_.Quad);
    changed_.push_back(state_.Quad);
}

void TOutlineEditor::MouseDown(TBitmap& picture, int32_t x, int32_t y, const TCornerTest& onCorner) {
    if (state_.QuadDragging) Draw(picture);  // a further button restarts: nothing may stay behind
    if (!state_.QuadShown) {
        state_.Quad = TQuad{x, y, x, y, x, y, x, y};
        state_.QuadDragging = true;
        return;
    }
    state_.ActiveCorner = CornerAt(x, y, onCorner);
    if (state_.ActiveCorner != 0) return;
    state_.QuadShown = false;
    Draw(picture);
}

bool TOutlineEditor::MouseMove(TBitmap& picture, int32_t x, int32_t y, const TCornerTest& onCorner) {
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
    return CornerAt(x, y, onCorner) != 0;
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

void TOutlineEditor::MoveCorner(TBitmap& picture, int corner, int32_t x, int32_t y) {
    if (!state_.QuadShown || corner < 1 || corner > 4) return;
    Draw(picture);
    state_.Quad.SetCorner(corner, x, y);
    Draw(picture);
}

void TOutlineEditor::Restore(TBitmap& picture, const TOutlineState& state) {
    state_ = state;
    state_.ActiveCorner = 0;
    // A drag in progress is kept as a finished outline: no button is held any more.
    if (state_.QuadDragging) state_.QuadDragging = false, state_.QuadShown = true;
    if (Drawn()) Draw(picture);
}

std::vector<TQuad> TOutlineEditor::TakeChangedOutlines() { return std::exchange(changed_, {}); }

}  // namespace imgrectify
