#pragma once
// Pre-scaled copies of the working picture for drawing it zoomed out: level k holds the picture
// reduced 2^k times by averaging 2 x 2 blocks, so a fitted view of a big picture draws from a
// copy near its shown size instead of rescaling every pixel on each paint.
#include <QImage>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify {

class TPictureMips {
public:
    // Forgets the levels; the next Level call builds them from the new picture.
    void Reset(const TBitmap& picture);
    // The level to draw at a zoom below 1 (k >= 1 with 2^-k >= zoom), built on first use; null
    // when the zoom needs no reduced copy (zoom above 1/2) or there is no picture.
    const QImage* Level(double zoom, int& k);

private:
    TBitmap picture_;
    std::vector<QImage> levels_;  // levels_[k - 1] is level k
};

// Half the image's size (rounded up), each pixel the mean of a 2 x 2 block (edge pixels
// repeated); colour in, QImage::Format_RGB32 out. Exposed for tests.
QImage HalfSize(const QImage& image);

// The picture halved the same way, as a pf32bit bitmap: for work off the user-interface thread
// that straightens from a reduced copy (the preview).
TBitmap HalfSize(const TBitmap& picture);

}  // namespace imgrectify
