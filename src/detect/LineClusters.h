#pragma once
// Straight edges of a picture: line segments found by OpenCV's line segment detector, joined
// into lines where they lie on one line with the same contrast direction.
#include <vector>

#include <opencv2/core.hpp>

#include "detect/Geometry.h"

namespace imgrectify::detect {

struct TLineCluster {
    TLine line;
    // Intervals of t (positions along line.d from line.p) that segments cover, disjoint, sorted.
    std::vector<cv::Vec2d> spans;
    double covered = 0;
};

// Lines of gray (8-bit, one channel) with at least minCovered pixels covered by segments, the
// maxLines longest-covered first. The picture is first smoothed with a Gaussian of this many
// pixels: the segment detector follows the direction of the brightness gradient, which flips
// across thin printed lines and jumps along the steps of unsmoothed edges.
std::vector<TLineCluster> FindLineClusters(const cv::Mat& gray, double smoothing, double minCovered,
                                           size_t maxLines);

// The smoothing for a picture at its own resolution, and for one reduced by area averaging,
// which has smoothed it already.
inline constexpr double kFullSmoothing = 1.0;
inline constexpr double kReducedSmoothing = 0.8;

// Length of [t0, t1] covered by the cluster's spans.
double CoveredLength(const TLineCluster& cluster, double t0, double t1);

}  // namespace imgrectify::detect
