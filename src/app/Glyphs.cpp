#include <QBitmap>
#include <QImage>

#include "app/Artwork.h"

namespace imgrectify {

namespace {

#include "resources/CorrectGlyph.xpm"
#include "resources/OpenGlyph.xpm"
#include "resources/SaveGlyph.xpm"

QPixmap Glyph(const char* const* xpm) {
    QPixmap glyph(xpm);
    const QImage image = glyph.toImage();
    const QRgb transparent = image.pixel(0, image.height() - 1);
    glyph.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    return glyph;
}

}  // namespace

QPixmap OpenGlyph() { return Glyph(kOpenGlyph); }
QPixmap CorrectGlyph() { return Glyph(kCorrectGlyph); }
QPixmap SaveGlyph() { return Glyph(kSaveGlyph); }

}  // namespace imgrectify
