#include "app/ImageControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cmath>

#include "app/OutlineRepaintArea.h"
#include "app/PictureImage.h"

namespace imgrectify {

namespace {

QPoint PixelOf(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

}  // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(kEmptySize, kEmptySize);
}

void TImageControl::SetPicture(TBitmap picture) {
    picture_ = std::move(picture);
    resize(picture_.Width(), picture_.Height());
    // A picture covering the control is opaque: Qt need not paint the background under it.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.Empty());
    update();
}

void TImageControl::RepaintOutlines(const std::vector<TQuad>& outlines) {
    const QRect visible = visibleRegion().boundingRect() & QRect(0, 0, picture_.Width(), picture_.Height());
    if (visible.isEmpty() || outlines.empty()) return;
    const TPixelRect clip{visible.left(), visible.top(), visible.right() + 1, visible.bottom() + 1};
    std::vector<QRect> rects;
    for (const TPixelRect& r : OutlineRepaintRects(outlines, clip)) {
        rects.emplace_back(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    update(region);
}

void TImageControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect pictureRect(0, 0, picture_.Width(), picture_.Height());
    for (const QRect& rect : event->region()) {
        const QRect part = rect & pictureRect;
        if (!part.isEmpty()) painter.drawImage(part.topLeft(), PictureArea(picture_, part));
    }
}

void TImageControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    emit MouseDown(p.x(), p.y());
}

void TImageControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    emit MouseMove(p.x(), p.y());
}

void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = PixelOf(event);
    emit MouseUp(p.x(), p.y());
}

}  // namespace imgrectify
