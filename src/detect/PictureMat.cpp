#include "detect/PictureMat.h"

#include <opencv2/imgproc.hpp>

namespace imgrectify {

namespace {

cv::Mat WrapRows(const TBitmap& picture) {
    if (picture.Empty()) return cv::Mat();
    // OpenCV's header takes a non-const pointer; every use here only reads.
    return cv::Mat(picture.Height(), picture.Width(), CV_8UC3,
                   const_cast<uint8_t*>(picture.ConstBits()), picture.Stride());
}

}  // namespace

TPictureMat::TPictureMat(const TBitmap& picture) {
    if (picture.PixelFormat() == TPixelFormat::pf24bit || picture.Empty()) {
        mat_ = WrapRows(picture);
        return;
    }
    converted_ = picture;
    converted_.SetPixelFormat(TPixelFormat::pf24bit);
    mat_ = WrapRows(converted_);
}

cv::Mat ScaledCopy(const cv::Mat& bgr, double scale) {
    if (scale >= 1) return bgr;
    cv::Mat scaled;
    cv::resize(bgr, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    return scaled;
}

cv::Point2d FromScaledCopy(cv::Point2d q, double scale) {
    return {(q.x + 0.5) / scale - 0.5, (q.y + 0.5) / scale - 0.5};
}

}  // namespace imgrectify
