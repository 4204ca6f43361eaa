#pragma once
// A made-up photo of a page taken at an angle: the picture the command-line tests and the
// README's worked example straighten.
#include <array>

#include "engine/QuadRecord.h"
#include "picture/Bitmap.h"

namespace imgrectify::testing {

inline constexpr int kSampleWidth = 480;
inline constexpr int kSampleHeight = 360;
// The page's corners in the picture: top-left, top-right, bottom-right, bottom-left.
inline constexpr std::array<TPoint, 4> kSamplePageCorners = {
    TPoint{90, 60}, TPoint{400, 100}, TPoint{380, 300}, TPoint{70, 280}};

// pf24bit: a desk-coloured gradient with a light page on it whose 8 x 6 grid of blue lines
// and dark text bars shows the perspective.
TBitmap MakeSamplePicture();

}  // namespace imgrectify::testing
