#include "detect/WholeSheet.h"

#include <algorithm>
#include <cmath>

#include "detect/PaperMargins.h"
#include "detect/QuadScore.h"

namespace imgrectify::detect {

namespace {

// The line a side moves out to is within this angle of the side.
constexpr double kAboutAsSteep = 10 * CV_PI / 180;
// The grown outline is at least this much larger than the panel.
constexpr double kLeastGrowth = 1.1;
// Along the added part, one of the panel's sides runs on with at least the first share of its
// length showing an edge, the other with at least the second (the sheet's edge behind a hand or
// along a curl shows less).
constexpr double kRunsOn = 0.6;
constexpr double kRunsOnWeakly = 0.35;
// At least this share of the added part's margin samples is the panel's paper.
constexpr double kSamePaper = 0.5;

// A new corner is kept within the picture: beyond the frame the side that runs on to it cannot
// be seen to.
bool InPicture(cv::Point2d q, cv::Size size) {
    return q.x >= 0 && q.y >= 0 && q.x <= size.width - 1 && q.y <= size.height - 1;
}

}  // namespace

std::vector<TGrownOutline> GrownOutlines(const TCandidate& panel, const std::vector<TLineCluster>& lines, cv::Size size) {
    std::vector<TGrownOutline> grown;
    const TQuad& q = panel.corners;
    for (int i = 0; i < 4; ++i) {
        if (panel.sides[i] < 0) continue;
        const TLine before = LineThrough(q[(i + 3) % 4], q[i]);
        const TLine after = LineThrough(q[(i + 1) % 4], q[(i + 2) % 4]);
        const TLine own = LineThrough(q[i], q[(i + 1) % 4]);
        for (size_t l = 0; l < lines.size(); ++l) {
            if (std::abs(lines[l].line.d.dot(own.d)) < std::cos(kAboutAsSteep)) continue;
            const auto a = Intersect(before, lines[l].line), b = Intersect(lines[l].line, after);
            if (!a || !b || !InPicture(*a, size) || !InPicture(*b, size)) continue;
            TGrownOutline g{panel, i};
            g.whole.corners[i] = *a;
            g.whole.corners[(i + 1) % 4] = *b;
            g.whole.sides[i] = static_cast<int>(l);
            if (SignedArea(g.whole.corners) < kLeastGrowth * SignedArea(q)) continue;
            if (!IsConvexWithAngles(g.whole.corners, kMinCornerAngle)) continue;
            grown.push_back(g);
        }
    }
    return grown;
}

bool GrowsIntoTheSameSheet(const cv::Mat& bgr, const TCandidate& panel, const TGrownOutline& grown) {
    const TQuad& p = panel.corners;
    const TQuad& w = grown.whole.corners;
    const int i = grown.side;
    const cv::Point2d a = p[i], b = p[(i + 1) % 4], farA = w[i], farB = w[(i + 1) % 4];
    const cv::Point2d centre = (w[0] + w[1] + w[2] + w[3]) / 4;
    // The colours first: they take fewer samples than the edges.
    const std::vector<cv::Vec3f> own = MarginSamples(bgr, p, {true, true, true, true});
    // The added part runs farA -> farB -> b -> a; its side b -> a is the panel's, inside the sheet.
    const std::vector<cv::Vec3f> added = MarginSamples(bgr, {farA, farB, b, a}, {true, true, false, true});
    if (own.size() < kMarginSamples || added.size() < kMarginSamples) return false;
    if (ShareLikePaper(added, PaperColor(own)) < kSamePaper) return false;
    const double runA = EdgeSupport(bgr, farA, a, centre), runB = EdgeSupport(bgr, b, farB, centre);
    return std::max(runA, runB) >= kRunsOn && std::min(runA, runB) >= kRunsOnWeakly;
}

}  // namespace imgrectify::detect
