#include "app/PictureMips.h"

#include <algorithm>
#include <cmath>

#include "app/PictureImage.h"

namespace imgrectify {

QImage HalfSize(const QImage& input) {
    // Blue, green, red are the first three bytes of a pixel in both formats read here.
    const QImage image = (input.format() == QImage::Format_BGR888 || input.format() == QImage::Format_RGB32)
                             ? input
                             : input.convertToFormat(QImage::Format_RGB32);
    const int bytes = image.format() == QImage::Format_BGR888 ? 3 : 4;
    const int width = (image.width() + 1) / 2, height = (image.height() + 1) / 2;
    QImage half(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* a = image.constScanLine(2 * y);
        const uchar* b = image.constScanLine(std::min(2 * y + 1, image.height() - 1));
        uchar* out = half.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int left = 2 * x * bytes;
            const int right = std::min(2 * x + 1, image.width() - 1) * bytes;
            for (int c = 0; c < 3; ++c) {
                out[4 * x + c] = static_cast<uchar>((a[left + c] + a[right + c] + b[left + c] + b[right + c] + 2) / 4);
            }
            out[4 * x + 3] = 255;
        }
    }
    return half;
}

TBitmap HalfSize(const TBitmap& picture) {
    const QImage half = HalfSize(PictureArea(picture, QRect(0, 0, picture.Width(), picture.Height())));
    TBitmap bitmap(half.width(), half.height(), TPixelFormat::pf32bit);
    for (int y = 0; y < half.height(); ++y) {
        std::copy_n(half.constScanLine(y), 4 * static_cast<size_t>(half.width()), bitmap.ScanLine(y));
    }
    return bitmap;
}

void TPictureMips::Reset(const TBitmap& picture) {
    picture_ = picture;  // shares the pixels
    levels_.clear();
}

const QImage* TPictureMips::Level(double zoom, int& k) {
    k = static_cast<int>(std::floor(std::log2(1.0 / zoom) + 1e-9));
    if (k < 1 || picture_.Empty()) return nullptr;
    while (static_cast<int>(levels_.size()) < k) {
        if (levels_.empty()) {
            levels_.push_back(HalfSize(PictureArea(picture_, QRect(0, 0, picture_.Width(), picture_.Height()))));
        } else {
            levels_.push_back(HalfSize(levels_.back()));
        }
    }
    return &levels_[static_cast<size_t>(k - 1)];
}

}  // namespace imgrectify
