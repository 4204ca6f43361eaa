#pragma once
// Pulling a roughly placed corner onto the corner of a page edge nearby.
#include <optional>

#include "detect/PageOutline.h"
#include "picture/Bitmap.h"

namespace imgrectify {

// The point within radius picture pixels of near where two straight edges of the picture meet
// at an angle (a page corner), at sub-pixel precision; nothing when there is no such corner.
std::optional<TPagePoint> SnapCorner(const TBitmap& picture, TPagePoint near, double radius);

}  // namespace imgrectify
