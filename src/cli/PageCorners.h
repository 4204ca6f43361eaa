#pragma once
// Corners found by page detection, for the command line.
#include <array>
#include <string>

#include "detect/DetectionReport.h"
#include "detect/PageOutline.h"
#include "engine/QuadRecord.h"
#include "ork/Error.h"
#include "picture/Bitmap.h"

namespace imgrectify {

// A picture in which detection finds no page. Its text is a command-line message, shown as is.
class ENoPageFound : public Error {
public:
    ENoPageFound() : Error(TMessage::NoPageFound) {}
};

// The detected page's corners, top-left, top-right, bottom-right, bottom-left; throws
// ENoPageFound, also for an outline reaching far outside the picture (DetectPage).
TPageOutline DetectedOutline(const TBitmap& picture);
// The same, telling in `report` how the answer was reached (also when it throws).
TPageOutline DetectedOutline(const TBitmap& picture, TDetectionReport& report);

// "X1,Y1,...,X4,Y4" with two decimals each.
std::string CornerText(const std::array<TPagePoint, 4>& corners);
inline std::string CornerText(const TPageOutline& outline) { return CornerText(outline.corners); }

}  // namespace imgrectify
