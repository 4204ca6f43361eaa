#pragma once
// Turning stored pixels upright by the EXIF orientation they were stored with.
#include "picture/Bitmap.h"

namespace imgrectify {

// The picture as it is meant to be seen when its stored rows carry EXIF orientation 1 to 8:
// 1 as stored, 2 mirrored left-right, 3 turned half round, 4 mirrored top-bottom, 5 mirrored
// about the main diagonal, 6 turned a quarter clockwise, 7 mirrored about the other diagonal,
// 8 turned a quarter anticlockwise (5 to 8 swap width and height). Any pixel format; palette,
// masks and alpha use are kept. Other values leave the picture as it is.
TBitmap TurnedUpright(const TBitmap& picture, int orientation);

}  // namespace imgrectify
