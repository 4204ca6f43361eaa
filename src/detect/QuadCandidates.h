#pragma once
// Quadrilaterals made of four found lines: two roughly opposite pairs crossing each other.
#include <vector>

#include <opencv2/core.hpp>

#include "detect/Geometry.h"
#include "detect/LineClusters.h"

namespace imgrectify::detect {

struct TCandidate {
    TQuad corners;           // clockwise on the screen
    std::array<int, 4> sides; // the line of side corners[i] -> corners[i + 1]; -1 the frame's edge
    double prior = 0;        // how much of the outline the lines' segments cover, weighted by size
};

// Adjacent sides of a page cross at least this steeply.
inline constexpr double kMinCornerAngle = 30 * CV_PI / 180;

// Whether a corner lies in a picture of the given size or as little beyond its edges as the
// corner of a page cut by the frame.
bool CornerInReach(cv::Point2d corner, cv::Size size);

// The `keep` most promising convex quadrilaterals inside (or a little beyond) a picture of the
// given size, best first. The picture's four edges serve as lines too, for a page cut by the frame.
std::vector<TCandidate> QuadCandidates(const std::vector<TLineCluster>& lines, cv::Size size,
                                       size_t keep);

}  // namespace imgrectify::detect
