#include "app/OutlineTool.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "app/ImageControl.h"
#include "app/Loupe.h"

namespace imgrectify {

namespace {

// Corner marks: two nested squares around the corner's pixel, which itself stays visible.
constexpr int kMarkOuter = 4;
constexpr int kMarkInner = 3;
// Opacity of the dark lines beside a zoomed outline.
constexpr int kHaloAlpha = 120;

TPoint Neighbour(const TQuad& quad, int corner, int step) { return quad.Corner((corner - 1 + step + 4) % 4 + 1); }

// Each edge again one screen pixel to either side across it (up and down for an edge closer to
// level, left and right otherwise), so that the halo's pixels lie beside the line's, not on them.
void DrawHalo(QPainter& painter, const QPointF (&anchors)[4]) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, kHaloAlpha), 0));
    for (int i = 0; i < 4; ++i) {
        const QPointF a = anchors[i], b = anchors[(i + 1) % 4];
        const QPointF across = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y()) ? QPointF(0, 1) : QPointF(1, 0);
        for (const QPointF& side : {across, -across}) painter.drawLine(a + side, b + side);
    }
}

}  // namespace

TOutlineTool::TOutlineTool(TOutlineHost& host, TImageControl& view) : host_(host), view_(view) {}

TOutlineTool::~TOutlineTool() = default;

int TOutlineTool::Selected() const { return host_.Outline().QuadShown ? selected_ : 0; }

TCornerTest TOutlineTool::CornerTest(const TViewPointer& pointer) const {
    const TViewMapping mapping = view_.Mapping();
    const QPointF at = pointer.view;
    return [mapping, at](TPoint corner) { return mapping.ViewDistance(at, corner) < kViewHitRadius; };
}

bool TOutlineTool::Press(TViewPointer& pointer) {
    host_.OutlinePress(pointer.picture.x(), pointer.picture.y(), CornerTest(pointer));
    selected_ = host_.Outline().ActiveCorner;
    UpdateLoupe(pointer);
    view_.RepaintCorners(host_.Outline().Quad);
    return true;
}

bool TOutlineTool::Move(TViewPointer& pointer) {
    host_.OutlineMove(pointer.picture.x(), pointer.picture.y(), CornerTest(pointer));
    UpdateLoupe(pointer);
    return true;
}

bool TOutlineTool::Release(TViewPointer& pointer) {
    host_.OutlineRelease(pointer.picture.x(), pointer.picture.y());
    HideLoupe();
    return true;
}

bool TOutlineTool::KeyPress(QKeyEvent* event) {
    const TOutlineState& state = host_.Outline();
    if (!state.QuadShown || state.ActiveCorner != 0 || state.QuadDragging) return false;
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        selected_ = key - Qt::Key_0;
        view_.RepaintCorners(state.Quad);
        return true;
    }
    if (key == Qt::Key_Escape && selected_ != 0) {
        selected_ = 0;
        view_.RepaintCorners(state.Quad);
        return true;
    }
    if (selected_ == 0) return false;
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    int dx = 0, dy = 0;
    switch (key) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        default: return false;
    }
    host_.NudgeCorner(selected_, dx, dy);
    return true;
}

void TOutlineTool::Leave() { HideLoupe(); }

bool TOutlineTool::AutoScrolls() const {
    const TOutlineState& state = host_.Outline();
    return state.QuadDragging || state.ActiveCorner != 0;
}

void TOutlineTool::UpdateLoupe(const TViewPointer& pointer) {
    const TOutlineState& state = host_.Outline();
    int corner = state.ActiveCorner;
    if (state.QuadDragging) corner = 3;  // the corner following the pointer
    if (corner == 0 && state.QuadShown && !(pointer.buttons & Qt::AllButtons)) {
        const TCornerTest onCorner = CornerTest(pointer);
        for (int i = 1; i <= 4 && corner == 0; ++i) {
            if (onCorner(state.Quad.Corner(i))) corner = i;
        }
    }
    if (corner == 0) {
        HideLoupe();
        return;
    }
    QWidget* viewport = view_.parentWidget();
    if (viewport == nullptr) return;
    if (loupe_ == nullptr) loupe_ = new TLoupe(viewport);
    loupe_->ShowAt(view_.CleanPicture(), state.Quad.Corner(corner), Neighbour(state.Quad, corner, -1),
                   Neighbour(state.Quad, corner, 1), LoupeMagnification(view_.Mapping().Zoom()),
                   view_.mapTo(viewport, pointer.view.toPoint()));
}

void TOutlineTool::HideLoupe() {
    if (loupe_ != nullptr) loupe_->hide();
}

void TOutlineTool::Paint(QPainter& painter, const TViewMapping& mapping, const QRect& /*area*/) {
    const TOutlineState& state = host_.Outline();
    if (!state.QuadShown && !state.QuadDragging) return;
    QPointF anchors[4];
    for (int i = 0; i < 4; ++i) anchors[i] = mapping.Anchor(state.Quad.Corner(i + 1)) + QPointF(0.5, 0.5);
    if (!mapping.ActualSize()) {
        // Zoomed, dark lines along both sides keep the outline visible where the picture is light
        // on both sides of it (a page edge on a pale desk, fitted); the line itself stays the
        // picture's own NOT-XOR line, one screen pixel wide whatever the zoom. At 100% the line
        // in the picture's pixels is all there is.
        DrawHalo(painter, anchors);
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.setPen(QPen(QColor(255, 0, 0), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(anchors, 4);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    for (int i = 0; i < 4; ++i) {
        const QPoint a = mapping.Anchor(state.Quad.Corner(i + 1)).toPoint();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(QRect(a - QPoint(kMarkOuter, kMarkOuter), QSize(2 * kMarkOuter, 2 * kMarkOuter)));
        painter.setPen(QPen(i + 1 == Selected() ? QColor(255, 220, 0) : QColor(Qt::white), 0));
        painter.drawRect(QRect(a - QPoint(kMarkInner, kMarkInner), QSize(2 * kMarkInner, 2 * kMarkInner)));
    }
}

}  // namespace imgrectify
