/*
 * Scales points, rectangles and sizes by the one factor zoom_, working at pixel centres for points
 * and at outer edges for rectangles; ViewDistance builds on Anchor.
 */
#include "app/ViewMapping.h"

#include <cmath>

#include "engine/PointDistance.h"

namespace imgrectify {

namespace {

// A plain cast truncates towards zero, so -0.5 would land on pixel 0 instead of -1, outside the
// picture.
int FloorToInt(double v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(double v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

QPoint TViewMapping::ToPicture(QPointF view) const {
    // The picture pixel painted at the centre of the view pixel under the point.
    return {FloorToInt((std::floor(view.x()) + 0.5) / zoom_), FloorToInt((std::floor(view.y()) + 0.5) / zoom_)};
}

QPointF TViewMapping::Anchor(TPoint pixel) const {
    // The final 0.5 turns a continuous centre into a pixel index: at zoom 2, pixel 3 gives 6.5,
    // midway between view pixels 6 and 7.
    return {(pixel.X + 0.5) * zoom_ - 0.5, (pixel.Y + 0.5) * zoom_ - 0.5};
}

QRect TViewMapping::ToView(const QRect& picture) const {
    if (picture.isEmpty()) return {};
    const int left = FloorToInt(picture.left() * zoom_);
    const int top = FloorToInt(picture.top() * zoom_);
    // QRect's right() is inclusive, hence +1 here and -1 below: at zoom 0.5, columns 1 to 2 become
    // 0 to 1.
    const int right = CeilToInt((picture.right() + 1) * zoom_);
    const int bottom = CeilToInt((picture.bottom() + 1) * zoom_);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect TViewMapping::ToPicture(const QRect& view) const {
    if (view.isEmpty()) return {};
    const int left = FloorToInt(view.left() / zoom_);
    const int top = FloorToInt(view.top() / zoom_);
    const int right = CeilToInt((view.right() + 1) / zoom_);
    const int bottom = CeilToInt((view.bottom() + 1) / zoom_);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QSize TViewMapping::ViewSize(QSize picture) const {
    // Rounds to nearest, so ToView's outward rounding can reach one pixel past this size.
    return {static_cast<int>(std::lround(picture.width() * zoom_)),
            static_cast<int>(std::lround(picture.height() * zoom_))};
}

double TViewMapping::ViewDistance(QPointF view, TPoint pixel) const {
    const QPointF anchor = Anchor(pixel);
    if (zoom_ == 1.0) {
        // Integer pixels at 100%: exactly the outline editor's own corner test.
        return PointDistance(FloorToInt(view.x()), FloorToInt(view.y()), pixel.X, pixel.Y);
    }
    return std::hypot(std::floor(view.x()) - anchor.x(), std::floor(view.y()) - anchor.y());
}

}  // namespace imgrectify
