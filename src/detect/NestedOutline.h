#pragma once
// An outline that reaches past a sheet's edge: the sheet held before a wall or a window is
// outlined together with a strip of what lies behind it, when that strip's far side happens to
// show an edge and the sheet's sides run on towards it.
#include <opencv2/core.hpp>

#include "detect/QuadCandidates.h"

namespace imgrectify::detect {

// Whether `inner` is `outer` cut short by an edge running across it, with `outer`'s two sides
// along the cut showing a clear edge up to it and none beyond: then the part beyond is not more
// of the sheet (whose edges run on all round it, as across a fold) but something behind it, and
// `inner` is the sheet. Sides that are the picture's frame show nothing either way and never
// count as such sides.
bool TakesInWhatLiesBehind(const cv::Mat& bgr, const TCandidate& outer, const TCandidate& inner);

}  // namespace imgrectify::detect
