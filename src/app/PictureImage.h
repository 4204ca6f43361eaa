#pragma once
// Showing a TBitmap through Qt without copying it: 24- and 32-bit pixels, and 8- and 1-bit
// palette indices with the palette as colour table, are wrapped in place (the rows are top-down
// and 4-byte padded, as QImage expects); other formats are converted, one requested rectangle at
// a time.
#include <QImage>
#include <QRect>

#include "picture/Bitmap.h"

namespace imgrectify {

// The part `area` (clipped to the picture) of picture as an image whose pixel (0, 0) is the
// area's top-left corner. The image may point into picture's pixels: it is valid only while
// picture is unchanged.
QImage PictureArea(const TBitmap& picture, const QRect& area);

}  // namespace imgrectify
