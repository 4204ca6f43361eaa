#pragma once
// A small picture of what the straightening would give, for showing while the corners move: the
// result's proportions by the choices, its longer side at most a few hundred pixels, made from a
// reduced copy of the picture so that its cost does not grow with the photo's size.
#include <array>

#include "engine/StraightenRegion.h"
#include "picture/Bitmap.h"

namespace imgrectify {

inline constexpr int kPreviewLongSide = 256;

// How many times (a power of 2) the picture may be reduced for a preview of the region the
// corners enclose: the reduced region keeps at least twice longSide pixels along its longer edge,
// so that the preview still takes its pixels from a finer copy than itself.
int PreviewReduction(const std::array<TPointF, 4>& corners, int longSide = kPreviewLongSide);

// The region the corners enclose in a picture of fullWidth x fullHeight (corners in its pixels,
// in the order TCornerOrder::Sort gives), straightened from `reduced`, that picture reduced
// `reduction` times, with the options' filter into the size the options give for the full
// picture scaled down so that its longer side is at most longSide. Empty when the region has no
// area; never throws for an outline the user is still moving.
TBitmap StraightenPreview(const TBitmap& reduced, int reduction, int fullWidth, int fullHeight,
                          const std::array<TPointF, 4>& corners, const TStraightenOptions& options,
                          int longSide = kPreviewLongSide);

}  // namespace imgrectify
