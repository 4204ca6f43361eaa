#pragma once
// The loupe: a square magnifier beside the pointer showing the picture around one corner, each
// picture pixel a block of at least 4 x 4 screen pixels, with a crosshair on the corner's pixel
// and the outline's two edges through it. It lives on the picture area's viewport and never
// takes mouse events.
#include <QWidget>

#include "engine/QuadRecord.h"
#include "picture/Bitmap.h"

namespace imgrectify {

class TLoupe : public QWidget {
public:
    static constexpr int kSide = 161;    // odd, so the corner's pixel has a middle
    static constexpr int kGap = 24;      // from the pointer to the loupe's nearest edge

    explicit TLoupe(QWidget* viewport);

    // Shows the corner (with its two neighbours along the outline) magnified `magnification`
    // times, beside the pointer at `pointer` in the viewport.
    void ShowAt(const TBitmap& picture, TPoint corner, TPoint previous, TPoint next, double magnification,
                QPoint pointer);

    // Where the loupe goes for a pointer in a viewport of the given size: below right of it,
    // flipped to the other side where it would leave the viewport; never over the pointer when
    // the viewport has room beside it.
    static QPoint PlaceFor(QPoint pointer, QSize viewport);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBitmap picture_;
    TPoint corner_{}, previous_{}, next_{};
    double magnification_ = 4.0;
};

// Magnification of the loupe at a view zoom: 4 times the zoom, never below 4.
double LoupeMagnification(double zoom);

}  // namespace imgrectify
