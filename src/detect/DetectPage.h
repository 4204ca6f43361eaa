#pragma once
// Finding a page (a sheet, a card, a screen: a bright or dark quadrilateral with straight edges)
// in a photo.
#include <optional>

#include "detect/PageOutline.h"
#include "picture/Bitmap.h"

namespace imgrectify {

// The outline of the most page-like quadrilateral, corners refined to sub-pixel precision at
// full resolution; nothing when no quadrilateral has clear edges on all four sides. Corners may
// lie slightly outside the picture when the page is cut by the frame. Any pixel format.
std::optional<TPageOutline> DetectPage(const TBitmap& picture);

}  // namespace imgrectify
