#include "app/PictureImage.h"

namespace imgrectify {

namespace {

// The Qt format holding the picture's bytes as they are, or Invalid when there is none.
QImage::Format WrappableFormat(const TBitmap& picture) {
    // Palette rows are indices as Qt holds them: a byte each, or bits from the highest down.
    if (picture.PixelFormat() == TPixelFormat::pf8bit) return QImage::Format_Indexed8;
    if (picture.PixelFormat() == TPixelFormat::pf1bit) return QImage::Format_Mono;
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

QList<QRgb> ColourTable(const TBitmap& picture) {
    QList<QRgb> table;
    for (const TRGBQuad& c : picture.Palette()) table.push_back(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    return table;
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
    if (format == QImage::Format_Mono && part.left() % 8 != 0) return ConvertedArea(picture, part);
    const size_t bitsPerPixel = static_cast<size_t>(BitsPerPixel(picture.PixelFormat()));
    const uchar* first = picture.ConstBits() + static_cast<size_t>(part.top()) * picture.Stride() +
                         static_cast<size_t>(part.left()) * bitsPerPixel / 8;
    QImage image(first, part.width(), part.height(), static_cast<qsizetype>(picture.Stride()), format);
    if (IsPaletteFormat(picture.PixelFormat())) image.setColorTable(ColourTable(picture));
    return image;
}

}  // namespace imgrectify
