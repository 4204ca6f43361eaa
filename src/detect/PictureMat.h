#pragma once
// A picture as OpenCV sees it: 8-bit blue, green, red rows.
#include <opencv2/core.hpp>

#include "picture/Bitmap.h"

namespace imgrectify {

// Wraps a pf24bit picture's rows without copying; any other format is converted in a copy that
// this object owns. The picture must outlive this object and stay unchanged while it lives.
class TPictureMat {
public:
    explicit TPictureMat(const TBitmap& picture);
    TPictureMat(const TPictureMat&) = delete;
    TPictureMat& operator=(const TPictureMat&) = delete;

    const cv::Mat& Bgr() const { return mat_; }

private:
    TBitmap converted_;
    cv::Mat mat_;
};

// Edges are looked for in copies made smaller than the picture. ScaledCopy gives bgr scaled by
// scale, averaged over areas when it is below 1, bgr itself (not copied) otherwise;
// FromScaledCopy gives the picture position of a point of such a copy, pixel centres mapping
// onto pixel centres.
cv::Mat ScaledCopy(const cv::Mat& bgr, double scale);
cv::Point2d FromScaledCopy(cv::Point2d q, double scale);

}  // namespace imgrectify
