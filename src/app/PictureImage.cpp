#include "app/PictureImage.h"

namespace imgrectify {

namespace {

// The Qt format holding the picture's bytes as they are, or Invalid when there is none.
QImage::Format WrappableFormat(const TBitmap& picture) {
    if (!HoldsBlueGreenRedBytes(picture)) return QImage::Format_Invalid;
    switch (picture.PixelFormat()) {
        case TPixelFormat::pf24bit: return QImage::Format_BGR888;  // bytes blue, green, red
        // Blue, green, red, then alpha or unused; colours held multiplied by alpha show as the
        // picture drawn over black, which is what such a picture is.
        case TPixelFormat::pf32bit:
            // Bit fields may put the channels elsewhere (red in the low byte, say).
            if (picture.HasBitFields() && picture.Masks() != DefaultMasks(TPixelFormat::pf32bit)) {
                return QImage::Format_Invalid;
            }
            return QImage::Format_RGB32;
        case TPixelFormat::pfDevice: return QImage::Format_RGB32;
        default: return QImage::Format_Invalid;
    }
}

QImage ConvertedArea(const TBitmap& picture, const QRect& area) {
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const TRGBQuad c = picture.Pixel(area.left() + x, area.top() + y);
            out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    }
    return image;
}

}  // namespace

QImage PictureArea(const TBitmap& picture, const QRect& area) {
    const QRect part = area & QRect(0, 0, picture.Width(), picture.Height());
    if (part.isEmpty()) return {};
    const QImage::Format format = WrappableFormat(picture);
    if (format == QImage::Format_Invalid) return ConvertedArea(picture, part);
    const int bytesPerPixel = BitsPerPixel(picture.PixelFormat()) / 8;
    const uchar* first = picture.ConstBits() + static_cast<size_t>(part.top()) * picture.Stride() +
                         static_cast<size_t>(part.left()) * static_cast<size_t>(bytesPerPixel);
    return QImage(first, part.width(), part.height(), static_cast<qsizetype>(picture.Stride()), format);
}

}  // namespace imgrectify
