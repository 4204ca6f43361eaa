#include "detect/PictureMat.h"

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

}  // namespace imgrectify
