#pragma once
// Colour of a BGR picture between pixel centres, by bilinear interpolation.
#include <opencv2/core.hpp>

namespace imgrectify::detect {

// False (and c untouched) when q lies outside the picture's pixel centres.
inline bool SampleColor(const cv::Mat& bgr, cv::Point2d q, cv::Vec3f& c) {
    if (!(q.x >= 0 && q.y >= 0 && q.x <= bgr.cols - 1 && q.y <= bgr.rows - 1)) return false;
    const int x0 = std::min(static_cast<int>(q.x), bgr.cols - 2 < 0 ? 0 : bgr.cols - 2);
    const int y0 = std::min(static_cast<int>(q.y), bgr.rows - 2 < 0 ? 0 : bgr.rows - 2);
    const int x1 = std::min(x0 + 1, bgr.cols - 1);
    const int y1 = std::min(y0 + 1, bgr.rows - 1);
    const float fx = static_cast<float>(q.x - x0);
    const float fy = static_cast<float>(q.y - y0);
    const uint8_t* r0 = bgr.ptr<uint8_t>(y0);
    const uint8_t* r1 = bgr.ptr<uint8_t>(y1);
    for (int k = 0; k < 3; ++k) {
        const float top = r0[3 * x0 + k] + fx * (r0[3 * x1 + k] - r0[3 * x0 + k]);
        const float bottom = r1[3 * x0 + k] + fx * (r1[3 * x1 + k] - r1[3 * x0 + k]);
        c[k] = top + fy * (bottom - top);
    }
    return true;
}

// Luminance-like weight of the channels, so that colour differences count a little less than
// brightness differences but still count.
inline float Brightness(const cv::Vec3f& c) { return 0.114f * c[0] + 0.587f * c[1] + 0.299f * c[2]; }

}  // namespace imgrectify::detect
