#include "detect/PrintedFrame.h"

#include <algorithm>
#include <vector>

#include "detect/PaperMargins.h"

namespace imgrectify::detect {

namespace {

// The sheet's margins are this share of its margin samples alike or more; the print's, at most
// this share like the sheet's paper.
constexpr double kOnePaper = 0.8;
constexpr double kPrint = 0.6;
// The inner outline keeps at least this share of the picture's longer side from every side of
// the outer one: the margin it leaves is to be seen all round.
constexpr double kLeastMargin = 0.005;

bool WellInside(const TQuad& inner, const TQuad& outer, double margin) {
    for (int i = 0; i < 4; ++i) {
        const TLine side = LineThrough(outer[i], outer[(i + 1) % 4]);
        for (const cv::Point2d& q : inner) {
            // Clockwise corners: the inside lies where Normal(d) points, at positive distances.
            if (SignedDistance(side, q) < margin) return false;
        }
    }
    return true;
}

}  // namespace

bool PrintedOnTheSheet(const cv::Mat& bgr, const TCandidate& inner, const TCandidate& outer) {
    if (!WellInside(inner.corners, outer.corners, kLeastMargin * std::max(bgr.cols, bgr.rows))) return false;
    const std::vector<cv::Vec3f> sheet = MarginSamples(bgr, outer.corners, {true, true, true, true});
    const std::vector<cv::Vec3f> print = MarginSamples(bgr, inner.corners, {true, true, true, true});
    if (sheet.size() < 2 * kMarginSamples || print.size() < 2 * kMarginSamples) return false;
    const cv::Vec3f paper = PaperColor(sheet);
    return ShareLikePaper(sheet, paper) >= kOnePaper && ShareLikePaper(print, paper) <= kPrint;
}

}  // namespace imgrectify::detect
