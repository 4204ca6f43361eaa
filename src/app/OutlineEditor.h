#pragma once
// The outline editor: its state and how the image control's mouse events change it. Every mouse
// button acts alike; coordinates are picture pixel coordinates.
//
//   Idle     (QuadShown, QuadDragging false)  press: all corners := point          -> Dragging
//   Dragging (QuadDragging)                   move: erase, corners 2-4 follow, draw
//                                             release                              -> Shown
//                                             press of a further button: erase, restart
//   Shown    (QuadShown, ActiveCorner 0)      press on a corner: pick it up        -> Moving i
//                                             press elsewhere: erase               -> Idle
//                                             move: erase and draw back unchanged
//   Moving i (QuadShown, ActiveCorner i)      move: erase, corner i := point, draw
//                                             release                              -> Shown
#include <cstdint>
#include <functional>
#include <vector>

#include "app/QuadOutline.h"

namespace imgrectify {

class TBitmap;

// A point is on a corner when its distance to it is strictly less than this, in pixels.
inline constexpr double HitRadius = 10.0;

// Whether the pointer is on a corner. The editor's own test is the distance in picture pixels
// below HitRadius; the zoomed view passes one measuring in screen pixels.
using TCornerTest = std::function<bool(TPoint corner)>;

struct TOutlineState {
    TQuad Quad;
    bool QuadShown = false;
    bool QuadDragging = false;
    int32_t ActiveCorner = 0;  // 0 = none, else 1..4
};

class TOutlineEditor {
public:
    const TOutlineState& State() const { return state_; }
    // True while the outline is in the picture's pixels.
    bool Drawn() const { return state_.QuadShown || state_.QuadDragging; }

    void MouseDown(TBitmap& picture, int32_t x, int32_t y, const TCornerTest& onCorner = {});
    // Returns whether the pointer is on one of the stored corners, whatever the state: the
    // image control then shows the cross-hair cursor.
    bool MouseMove(TBitmap& picture, int32_t x, int32_t y, const TCornerTest& onCorner = {});
    void MouseUp();
    // The first corner (1..4) the test finds the pointer on, or 0.
    int CornerAt(int32_t x, int32_t y, const TCornerTest& onCorner = {}) const;

    // Moves a corner of the shown outline as a drag would: erase, move, draw.
    void MoveCorner(TBitmap& picture, int corner, int32_t x, int32_t y);
    // Puts back a state saved earlier (undo); the picture holds no outline when called, and the
    // outline is drawn into it when the state shows one.
    void Restore(TBitmap& picture, const TOutlineState& state);

    // Correct: erases a drawn outline and returns to Idle; the corners stay.
    void ResetForCorrect(TBitmap& picture);
    // A new picture replaced the old one, outline pixels and all: Idle, and X1 := -1.
    void ResetForOpen();
    // Draws the outline once more; Save uses this pair to keep the outline out of the file.
    void Toggle(TBitmap& picture);

    // Every outline drawn or erased since the last call, so the control can repaint just those.
    std::vector<TQuad> TakeChangedOutlines();

private:
    void Draw(TBitmap& picture);

    TOutlineState state_;
    std::vector<TQuad> changed_;
};

}  // namespace imgrectify
