#pragma once
// An outline that reaches past a sheet's edge: the sheet held before a wall or a window is
// outlined together with a strip of what lies behind it, when that strip's far side happens to
// show an edge and the sheet's sides run on towards it.
#include <opencv2/core.hpp>

#include "detect/QuadCandidates.h"

namespace imgrectify::detect {

// Whether `inner` is `outer` cut short by an edge running across it, with the part beyond the
// cut not more of the sheet but something behind it, so that `inner` is the sheet. Either
// `outer`'s two sides along the cut show a clear edge up to it and none beyond (the sheet's
// edges run on all round it, as across a fold), or the part beyond is neither the sheet's paper
// nor smooth (a scene through a window, a magazine), whatever edges its sides show. Sides that
// are the picture's frame show nothing either way and never count as such sides.
bool TakesInWhatLiesBehind(const cv::Mat& bgr, const TCandidate& outer, const TCandidate& inner);

}  // namespace imgrectify::detect
