#pragma once
// How much the inside of a quadrilateral looks like a sheet of paper or a card: one even colour
// over most of it, with print as a minority, and among the brighter things of the picture.
#include <vector>

#include <opencv2/core.hpp>

#include "detect/Geometry.h"

namespace imgrectify::detect {

struct TPaperLook {
    double evenness = 0;  // share of the inside within a small step of its typical brightness
    double likeness = 0;  // in [0, 1]: 1 for plain or printed paper, towards 0 for a scene or a photo
    double brightness = 0;  // share of the picture darker than the inside's paper level
    double tone = 1;        // in [0.6, 1]: 1 for an inside among the picture's brighter things
};

// The brightness of a grid of samples over a whole picture, worked out once for all the outlines
// judged on it: what an inside's level is compared with.
class TPictureLevels {
public:
    explicit TPictureLevels(const cv::Mat& bgr);
    // Share of the samples darker than `level`.
    double ShareDarker(double level) const;

private:
    std::vector<float> sorted_;
};

TPaperLook PaperLook(const cv::Mat& bgr, const TQuad& quad, const TPictureLevels& picture);

}  // namespace imgrectify::detect
