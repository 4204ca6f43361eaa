#pragma once
// Sub-pixel straight edges at full resolution.
#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "detect/Geometry.h"

namespace imgrectify::detect {

// The straight edge near the segment a-b: at many points along the segment's middle, the place
// within reach pixels across it where the colour changes fastest (in the direction the colour
// changes across the whole segment), to a fraction of a pixel; then a line fitted through those
// places with the stragglers left out. Nothing when too few points show an edge.
std::optional<TLine> RefineEdge(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, double reach);

// The quadrilateral's corners where its refined sides cross. Sides marked fixed keep their
// line. Each side is refined twice: within reach, then within a few pixels of the first fit.
// A side that shows no edge keeps its line; corners that would move far keep their place.
TQuad RefineQuad(const cv::Mat& bgr, const TQuad& quad, const std::array<bool, 4>& fixed, double reach);

}  // namespace imgrectify::detect
