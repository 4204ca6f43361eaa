#pragma once
// The one mapping between the picture and the image control's own (view) coordinates at a zoom
// factor. Painting, hit testing, the loupe, auto-scroll and the view tools all go through it.
//
// Coordinate spaces:
//   picture: pixel (x, y) covers [x, x+1) x [y, y+1); integer corners name pixels.
//   view:    the image control's pixels; the control is the picture's size times the zoom, and
//            the scroll area moves it, so view coordinates do not change when scrolling.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include "engine/QuadRecord.h"

namespace imgrectify {

class TViewMapping {
public:
    TViewMapping() = default;
    explicit TViewMapping(double zoom) : zoom_(zoom) {}

    double Zoom() const { return zoom_; }
    bool ActualSize() const { return zoom_ == 1.0; }

    // The picture pixel shown at the view pixel under a view position (no clamping: outside the
    // picture too). At 100% that is the position rounded down.
    QPoint ToPicture(QPointF view) const;
    // Continuous picture position of a view position.
    QPointF ToPictureF(QPointF view) const { return view / zoom_; }
    // The view position of a continuous picture position.
    QPointF ToView(QPointF picture) const { return picture * zoom_; }
    // Where a pixel is drawn in view pixel indices: the centre of its footprint, so that at 100%
    // pixel (x, y) is view pixel (x, y).
    QPointF Anchor(TPoint pixel) const;
    // View pixels a picture rectangle covers (rounded outwards).
    QRect ToView(const QRect& picture) const;
    // Picture pixels a view rectangle shows any part of (rounded outwards).
    QRect ToPicture(const QRect& view) const;
    // Size of the control showing a picture of the given size.
    QSize ViewSize(QSize picture) const;

    // Distance in view pixels from the view pixel under `view` to a pixel's anchor. At 100% this
    // is the distance between the two picture pixels.
    double ViewDistance(QPointF view, TPoint pixel) const;

    friend bool operator==(const TViewMapping&, const TViewMapping&) = default;

private:
    double zoom_ = 1.0;
};

// A press is on a corner when its view distance to it is strictly less than this: the same 10
// pixels at 100% as the outline editor's HitRadius, and 10 screen pixels at any other zoom.
inline constexpr double kViewHitRadius = 10.0;

}  // namespace imgrectify
