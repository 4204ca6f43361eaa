#pragma once
// The colour of a sheet's bare paper, from its margins, and whether another colour is that paper,
// perhaps in other light: for telling more of the same sheet from what lies behind it.
#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "detect/Geometry.h"

namespace imgrectify::detect {

// Samples taken along each side of a quadrilateral.
inline constexpr int kMarginSamples = 12;

// Colours just inside the chosen sides (quad[i] -> quad[i + 1]) of a quadrilateral, side after
// side, kMarginSamples a side where they lie in the picture.
std::vector<cv::Vec3f> MarginSamples(const cv::Mat& bgr, const TQuad& quad, std::array<bool, 4> sides);

// The paper's colour among margin samples: the median of their brighter half, as print reaching
// into a narrow margin is darker than the paper.
cv::Vec3f PaperColor(std::vector<cv::Vec3f> margin);

// Whether colour c is the paper's, in shade or in brighter light too.
bool LikePaper(const cv::Vec3f& c, const cv::Vec3f& paper);

// Share of the samples that are like the paper.
double ShareLikePaper(const std::vector<cv::Vec3f>& samples, const cv::Vec3f& paper);

}  // namespace imgrectify::detect
