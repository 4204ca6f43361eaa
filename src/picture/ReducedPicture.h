#pragma once
// Opening a picture file at a reduced size where its format can decode one cheaply.
#include <string>

#include "picture/Bitmap.h"

namespace imgrectify {

struct TReducedPicture {
    TBitmap picture;     // upright, as LoadPicture gives it
    int reduction = 1;   // file pixels per picture pixel along each side
};

// The picture at path as LoadPicture opens it, except that a JPEG file is decoded reduced by 2, 4
// or 8 as far as its longer side keeps at least minLongSide pixels. Throws as LoadPicture.
TReducedPicture LoadReducedPicture(const std::string& path, int minLongSide);

// That reduction for a picture whose longer side is longSide pixels: the largest of 2, 4 and 8
// that leaves at least minLongSide (libjpeg rounds a reduced size up), 1 when none does or
// minLongSide is not positive.
int ReductionFor(int longSide, int minLongSide);

}  // namespace imgrectify
