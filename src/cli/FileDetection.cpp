#include "cli/FileDetection.h"

#include "cli/PageCorners.h"
#include "detect/DetectPage.h"
#include "picture/ReducedPicture.h"

namespace imgrectify {

namespace {

// Pixel centres of the reduced picture sit at the middle of the blocks they stand for.
void ToFilePixels(std::array<TPagePoint, 4>& corners, int reduction) {
    for (TPagePoint& corner : corners) {
        corner.X = (corner.X + 0.5) * reduction - 0.5;
        corner.Y = (corner.Y + 0.5) * reduction - 0.5;
    }
}

}  // namespace

TPageOutline DetectedOutlineInFile(const std::string& path) {
    TDetectionReport report;
    return DetectedOutlineInFile(path, report);
}

TPageOutline DetectedOutlineInFile(const std::string& path, TDetectionReport& report) {
    const TReducedPicture file = LoadReducedPicture(path, kDetectionLongSide);
    const auto toFile = [&] {
        if (report.best) ToFilePixels(report.best->corners, file.reduction);
        if (report.runnerUp) ToFilePixels(report.runnerUp->corners, file.reduction);
    };
    try {
        TPageOutline outline = DetectedOutline(file.picture, report);
        toFile();
        ToFilePixels(outline.corners, file.reduction);
        return outline;
    } catch (const ENoPageFound&) {
        toFile();
        throw;
    }
}

}  // namespace imgrectify
