#pragma once
// The true width:height of a rectangle photographed as a quadrilateral, by Zhang and He's method
// ("Whiteboard scanning and image enhancement", 2007): a pinhole camera with square pixels and
// its principal point at the picture's centre, focal length estimated from the outline itself.
#include <array>
#include <optional>

#include "engine/QuadRecord.h"

namespace imgrectify {

// 35 mm-equivalent focal length assumed when neither the outline nor the picture tells it.
inline constexpr double kDefaultFocalLength35mm = 28;

struct TCameraAspect {
    // Width divided by height of the photographed rectangle.
    double ratio = 1;
    // The focal length used, in pixels, and whether it came from the outline.
    double focalPixels = 0;
    bool focalFromOutline = false;
};

// corners: top-left, top-right, bottom-right, bottom-left in the picture of pictureWidth x
// pictureHeight pixels. Where the outline does not determine the focal length (a pair of opposite
// edges parallel in the picture, or an estimate that is not positive), focalLength35mm is used
// (the picture's own, from its metadata, when known), else kDefaultFocalLength35mm.
TCameraAspect EstimateCameraAspect(const std::array<TPointF, 4>& corners, int pictureWidth, int pictureHeight,
                                   std::optional<double> focalLength35mm = std::nullopt);

}  // namespace imgrectify
