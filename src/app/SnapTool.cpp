#include "app/SnapTool.h"

#include <QKeyEvent>
#include <cmath>

#include "app/ImageControl.h"
#include "app/OutlineTool.h"
#include "detect/SnapCorner.h"

namespace imgrectify {

TSnapTool::TSnapTool(TOutlineHost& host, const TImageControl& view, std::function<bool()> enabled,
                     std::function<int()> selectedCorner)
    : host_(host), view_(view), enabled_(std::move(enabled)), selectedCorner_(std::move(selectedCorner)) {}

void TSnapTool::HolderReleasing(TViewPointer& pointer) {
    const TOutlineState& state = host_.Outline();
    if (state.QuadShown && state.ActiveCorner != 0 && !(pointer.modifiers & Qt::AltModifier) && enabled_()) {
        SnapCorner(state.ActiveCorner);
    }
}

bool TSnapTool::KeyRelease(QKeyEvent* event) {
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const Qt::KeyboardModifiers held = event->modifiers();
    if (!arrow || event->isAutoRepeat() || !(held & Qt::ShiftModifier) || (held & Qt::AltModifier) || !enabled_()) {
        return false;
    }
    const int corner = selectedCorner_();
    const TOutlineState& state = host_.Outline();
    if (corner == 0 || !state.QuadShown || state.ActiveCorner != 0 || state.QuadDragging) return false;
    SnapCorner(corner);
    return false;
}

bool TSnapTool::SnapCorner(int corner) {
    const TPoint at = host_.Outline().Quad.Corner(corner);
    const double radius = kSnapReach / view_.Mapping().Zoom();
    // The picture as installed: the outline drawn into the working picture has corners too.
    const auto snapped = imgrectify::SnapCorner(view_.CleanPicture(), {double(at.X), double(at.Y)}, radius);
    if (!snapped) return false;
    const int dx = static_cast<int>(std::lround(snapped->X)) - at.X;
    const int dy = static_cast<int>(std::lround(snapped->Y)) - at.Y;
    if (dx != 0 || dy != 0) host_.NudgeCorner(corner, dx, dy);
    return true;
}

}  // namespace imgrectify
