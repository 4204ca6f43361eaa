#pragma once
// A frame or a block printed on a sheet (a banknote's border, a form's box, a photo on a page)
// outlined instead of the sheet, whose bare margin runs all round it.
#include <opencv2/core.hpp>

#include "detect/QuadCandidates.h"

namespace imgrectify::detect {

// Whether `inner` lies on the sheet `outer` outlines, within its margin on every side: `outer`'s
// margins all round are one paper, and `inner`'s are not that paper but what is printed on it.
// A page lying on a stack of sheets is not: its margins are the same paper as the sheets' under it.
bool PrintedOnTheSheet(const cv::Mat& bgr, const TCandidate& inner, const TCandidate& outer);

}  // namespace imgrectify::detect
