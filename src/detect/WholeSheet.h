#pragma once
// One panel of a folded sheet, outlined from the crease to its edges, grown to the whole sheet:
// the crease is a strong straight line with paper on both sides, the sheet's edge has paper on
// one side only.
#include <vector>

#include <opencv2/core.hpp>

#include "detect/LineClusters.h"
#include "detect/QuadCandidates.h"

namespace imgrectify::detect {

struct TGrownOutline {
    TCandidate whole;
    int side = 0;  // the side of the panel that moved out
};

// The outlines made of `panel` with one of its own sides moved out to a found line about as
// steep, at least a tenth larger, convex and with corners within the picture's reach.
std::vector<TGrownOutline> GrownOutlines(const TCandidate& panel, const std::vector<TLineCluster>& lines, cv::Size size);

// Whether the part `grown` adds to `panel` is more of the same sheet: the panel's two sides
// along it run on as edges (the sheet's own, where a page lying on a stack of sheets would run
// on over the sheets under it), and its margins are the panel's paper, in other light perhaps.
bool GrowsIntoTheSameSheet(const cv::Mat& bgr, const TCandidate& panel, const TGrownOutline& grown);

}  // namespace imgrectify::detect
