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

}  // namespace imgrectify
