#pragma once
// Whether a result sized by the outline's edge lengths is likely squashed: the camera's estimate
// of the region's true width:height (CameraAspect) set against the result's own.
#include <array>
#include <optional>

#include "engine/StraightenRegion.h"

namespace imgrectify {

// How far (relative) the estimate may lie from the result's width:height before it counts.
inline constexpr double kProportionTolerance = 0.05;

// For a result sized by the edges (options.sizing.mode Edges) of `sized` pixels from the region
// the corners (top-left, top-right, bottom-right, bottom-left, in picture pixels) enclose in a
// picture of pictureWidth x pictureHeight: the camera's estimate of the region's width:height
// (with the lens options.sizing names, if any) when it differs from the result's by more than
// kProportionTolerance; nothing otherwise, and nothing for any other sizing.
std::optional<double> TrueRatioIfOff(const std::array<TPointF, 4>& corners, int pictureWidth, int pictureHeight,
                                     const TStraightenOptions& options, const TSizingResult& sized);

}  // namespace imgrectify
