#pragma once
// Panning as a view tool: the middle button, or any button while Space is held on the picture
// area, drags the picture under the pointer.
#include <functional>

#include "app/ViewTool.h"

class QWidget;

namespace imgrectify {

class TPanTool : public TViewTool {
public:
    // scrollBy moves the view's scroll position by (dx, dy) view pixels.
    TPanTool(QWidget& view, std::function<void(int dx, int dy)> scrollBy);

    bool Press(TViewPointer& pointer) override;
    bool Move(TViewPointer& pointer) override;
    bool Release(TViewPointer& pointer) override;
    bool KeyPress(QKeyEvent* event) override;
    bool KeyRelease(QKeyEvent* event) override;
    void Leave() override;

private:
    void ShowCursor();

    QWidget& view_;
    std::function<void(int, int)> scrollBy_;
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPointF last_;
};

}  // namespace imgrectify
