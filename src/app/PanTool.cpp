#include "app/PanTool.h"

#include <QKeyEvent>
#include <QWidget>
#include <cmath>

namespace imgrectify {

TPanTool::TPanTool(QWidget& view, std::function<void(int, int)> scrollBy)
    : view_(view), scrollBy_(std::move(scrollBy)) {}

bool TPanTool::Press(TViewPointer& pointer) {
    if (pointer.button != Qt::MiddleButton && !spaceHeld_) return false;
    panning_ = true;
    last_ = pointer.global;
    ShowCursor();
    return true;
}

bool TPanTool::Move(TViewPointer& pointer) {
    if (!panning_) return spaceHeld_;  // with Space held the hand stays the pointer
    const QPointF delta = pointer.global - last_;
    const int dx = static_cast<int>(std::lround(delta.x())), dy = static_cast<int>(std::lround(delta.y()));
    last_ += QPointF(dx, dy);
    // The picture follows the pointer: the scroll position moves the other way.
    if (dx != 0 || dy != 0) scrollBy_(-dx, -dy);
    return true;
}

bool TPanTool::Release(TViewPointer& pointer) {
    if (!panning_) return false;
    if (pointer.buttons == Qt::NoButton) panning_ = false;
    ShowCursor();
    return true;
}

bool TPanTool::KeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) return false;
    spaceHeld_ = true;
    ShowCursor();
    return true;
}

bool TPanTool::KeyRelease(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return false;
    if (event->isAutoRepeat()) return true;
    spaceHeld_ = false;
    ShowCursor();
    return true;
}

void TPanTool::Leave() {
    if (panning_) return;
    spaceHeld_ = false;
    ShowCursor();
}

void TPanTool::ShowCursor() {
    if (panning_) view_.setCursor(Qt::ClosedHandCursor);
    else if (spaceHeld_) view_.setCursor(Qt::OpenHandCursor);
    else view_.unsetCursor();
}

}  // namespace imgrectify
