#include "detect/NestedOutline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "detect/PaperMargins.h"
#include "detect/QuadScore.h"

namespace imgrectify::detect {

namespace {

// Corners and lines closer than this share of the picture's longer side are the same.
constexpr double kSameShare = 0.015;
// The part cut off is at least this share of the outline's sides, so that its sides can be judged.
constexpr double kLeastPart = 0.1;
// Beyond the cut a side of the sheet shows less of an edge than this; up to it, at least this.
constexpr double kNoEdge = 0.5;
constexpr double kEdge = 0.6;
// A strip with fewer of its margin samples than this share alike is not the sheet's paper...
constexpr double kAlikeShare = 0.3;
// ...and it is something else behind the sheet, not the sheet in other light, when its
// neighbouring samples differ by this much or more (0..255 per channel, Euclidean) at the median:
// a scene through a window or a magazine changes from sample to sample, shade changes slowly
// (shaded halves of sheets measured 5.5 to 6.7, a garden through a window 17 and 22).
constexpr double kBusyStep = 10;

double DistanceFromLine(cv::Point2d a, cv::Point2d b, cv::Point2d q) {
    return std::abs(SignedDistance(LineThrough(a, b), q));
}

// The median colour step between neighbouring samples of one side's run.
double MedianStep(const std::vector<cv::Vec3f>& margin) {
    std::vector<double> steps;
    for (size_t i = 1; i < margin.size(); ++i) {
        if (i % kMarginSamples != 0) steps.push_back(cv::norm(margin[i] - margin[i - 1]));
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

// Whether the strip (atA, atB, farB, farA) cut off the sheet (a, b, atB, atA) is neither the
// sheet's paper nor smooth along its margins: a scene through a window or a magazine behind the
// sheet, where a fold's other half is the same paper, if in other light.
bool SomethingElseBeyond(const cv::Mat& bgr, const TQuad& sheet, const TQuad& strip) {
    const std::vector<cv::Vec3f> own = MarginSamples(bgr, sheet, {true, true, false, true});
    const std::vector<cv::Vec3f> beyond = MarginSamples(bgr, strip, {false, true, true, true});
    if (own.size() < 8 || beyond.size() < 8) return false;
    return ShareLikePaper(beyond, PaperColor(own)) < kAlikeShare && MedianStep(beyond) >= kBusyStep;
}

// Where on the segment a -> b, as a share of its length, the foot of q lies.
double ShareAlong(cv::Point2d a, cv::Point2d b, cv::Point2d q) {
    const cv::Point2d d = b - a;
    return (q - a).dot(d) / d.dot(d);
}

}  // namespace

bool TakesInWhatLiesBehind(const cv::Mat& bgr, const TCandidate& outer, const TCandidate& inner) {
    const double same = kSameShare * std::max(bgr.cols, bgr.rows);
    const TQuad& o = outer.corners;
    const TQuad& n = inner.corners;
    const cv::Point2d centre = (o[0] + o[1] + o[2] + o[3]) / 4;
    for (int k = 0; k < 4; ++k) {
        // Sides k + 1 and k + 3 of the outer outline run along the cut; side k is shared.
        if (outer.sides[(k + 1) % 4] < 0 || outer.sides[(k + 3) % 4] < 0) continue;
        const cv::Point2d a = o[k], b = o[(k + 1) % 4], farB = o[(k + 2) % 4], farA = o[(k + 3) % 4];
        for (int m = 0; m < 4; ++m) {
            if (Length(n[m] - a) > same || Length(n[(m + 1) % 4] - b) > same) continue;
            const cv::Point2d cutB = n[(m + 2) % 4], cutA = n[(m + 3) % 4];
            if (DistanceFromLine(b, farB, cutB) > same || DistanceFromLine(a, farA, cutA) > same) continue;
            const double tb = ShareAlong(b, farB, cutB), ta = ShareAlong(a, farA, cutA);
            if (std::max(tb, ta) > 1 - kLeastPart || std::min(tb, ta) < kLeastPart) continue;
            const cv::Point2d atB = b + tb * (farB - b), atA = a + ta * (farA - a);
            const bool sheetSides = EdgeSupport(bgr, b, atB, centre) >= kEdge && EdgeSupport(bgr, a, atA, centre) >= kEdge;
            const bool nothingBeyond = EdgeSupport(bgr, atB, farB, centre) < kNoEdge && EdgeSupport(bgr, atA, farA, centre) < kNoEdge;
            if (sheetSides && nothingBeyond) return true;
            if (SomethingElseBeyond(bgr, {a, b, atB, atA}, {atA, atB, farB, farA})) return true;
        }
    }
    return false;
}

}  // namespace imgrectify::detect
