#pragma once
// Finding a page (a sheet, a card, a screen: a bright or dark quadrilateral with straight edges)
// in a photo.
#include <optional>

#include "detect/DetectionReport.h"
#include "detect/PageOutline.h"
#include "picture/Bitmap.h"

namespace imgrectify {

// The outline of the most page-like quadrilateral, corners refined to sub-pixel precision at
// full resolution; nothing when no quadrilateral has clear edges on all four sides, or when a
// corner lies farther outside the picture than a page cut by the frame puts it
// (OutlineFitsPicture). Any pixel format.
std::optional<TPageOutline> DetectPage(const TBitmap& picture);
// The same, telling in `report` how the answer was reached.
std::optional<TPageOutline> DetectPage(const TBitmap& picture, TDetectionReport& report);

// From here on, detection in this process works on the threads that call it, without OpenCV's
// pool of helper threads: they shorten one detection but add to the processor time of a command
// that detects a page and ends, and a batch already gives each file a thread.
void DetectOnCallingThreadsOnly();

// Detection looks for lines in a copy of at most 640 pixels and refines the corners in the
// picture it is given. A picture reduced (by a whole factor) to no fewer pixels than this along
// its longer side gives corners within a fraction of a pixel of those the full picture gives,
// at a fraction of the decoding time.
inline constexpr int kDetectionLongSide = 800;

}  // namespace imgrectify
