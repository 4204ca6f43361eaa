#pragma once
#include "picture/Bitmap.h"

namespace imgrectify::bench {

// A pf24bit picture with the texture of a photo: smooth light falloff, edges, fine grain.
// The same size always gives the same pixels.
TBitmap SyntheticPhoto(int width, int height);

}  // namespace imgrectify::bench
