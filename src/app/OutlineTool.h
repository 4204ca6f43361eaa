#pragma once
// The outline as a view tool: presses, moves and releases go to the window's outline handlers
// with a corner test in screen pixels; it draws the outline's line where the view is zoomed (at
// 100% the line is in the picture's own pixels), corner marks at every zoom, the loupe, and
// moves a selected corner with the keys 1-4, arrows and Escape.
#include <memory>

#include "app/OutlineEditor.h"
#include "app/ViewTool.h"

namespace imgrectify {

class TImageControl;
class TLoupe;

// What the outline tool asks of the window that owns the outline.
class TOutlineHost {
public:
    virtual ~TOutlineHost() = default;
    virtual const TOutlineState& Outline() const = 0;
    virtual void OutlinePress(int x, int y, const TCornerTest& onCorner) = 0;
    virtual void OutlineMove(int x, int y, const TCornerTest& onCorner) = 0;
    virtual void OutlineRelease(int x, int y) = 0;
    // Moves a corner of the shown outline by (dx, dy) picture pixels.
    virtual void NudgeCorner(int corner, int dx, int dy) = 0;
};

class TOutlineTool : public TViewTool {
public:
    TOutlineTool(TOutlineHost& host, TImageControl& view);
    ~TOutlineTool() override;

    bool Press(TViewPointer& pointer) override;
    bool Move(TViewPointer& pointer) override;
    bool Release(TViewPointer& pointer) override;
    bool KeyPress(QKeyEvent* event) override;
    void Leave() override;
    bool AutoScrolls() const override;
    void Paint(QPainter& painter, const TViewMapping& mapping, const QRect& area) override;

    // The corner the keys move (0 = none).
    int Selected() const;
    const TLoupe* Loupe() const { return loupe_; }

private:
    TCornerTest CornerTest(const TViewPointer& pointer) const;
    void UpdateLoupe(const TViewPointer& pointer);
    void HideLoupe();

    TOutlineHost& host_;
    TImageControl& view_;
    TLoupe* loupe_ = nullptr;  // owned by the viewport
    int selected_ = 0;
};

}  // namespace imgrectify
