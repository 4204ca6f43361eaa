#include "cli/PageCorners.h"

#include "detect/DetectPage.h"
#include "ork/Format.h"

namespace imgrectify {

TPageOutline DetectedOutline(const TBitmap& picture) {
    TDetectionReport report;
    return DetectedOutline(picture, report);
}

TPageOutline DetectedOutline(const TBitmap& picture, TDetectionReport& report) {
    const auto outline = DetectPage(picture, report);
    if (!outline) throw ENoPageFound();
    return *outline;
}

std::string CornerText(const std::array<TPagePoint, 4>& corners) {
    std::string text;
    for (const TPagePoint& p : corners) {
        text += FormatText(text.empty() ? "%.2f,%.2f" : ",%.2f,%.2f", p.X, p.Y);
    }
    return text;
}

}  // namespace imgrectify
