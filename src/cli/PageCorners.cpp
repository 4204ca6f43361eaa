#include "cli/PageCorners.h"

#include <cmath>

#include "detect/DetectPage.h"
#include "ork/Format.h"

namespace imgrectify {

TPageOutline DetectedOutline(const TBitmap& picture) {
    const auto outline = DetectPage(picture);
    if (!outline) throw ENoPageFound();
    return *outline;
}

std::array<TPoint, 4> WholePixelCorners(const TPageOutline& outline) {
    std::array<TPoint, 4> corners;
    for (int i = 0; i < 4; ++i) {
        corners[i] = {static_cast<int32_t>(std::lround(outline.corners[i].X)),
                      static_cast<int32_t>(std::lround(outline.corners[i].Y))};
    }
    return corners;
}

std::string CornerText(const TPageOutline& outline) {
    std::string text;
    for (const TPagePoint& p : outline.corners) {
        text += FormatText(text.empty() ? "%.2f,%.2f" : ",%.2f,%.2f", p.X, p.Y);
    }
    return text;
}

}  // namespace imgrectify
