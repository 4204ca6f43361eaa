/*
 * Sets the camera's estimate of width:height against the sized result's own and hands the estimate
 * back only when the two clearly disagree.
 */
#include "document/ProportionCheck.h"

#include <cmath>

#include "engine/CameraAspect.h"

namespace imgrectify {

std::optional<double> TrueRatioIfOff(const std::array<TPointF, 4>& corners, int pictureWidth, int pictureHeight,
                                     const TStraightenOptions& options, const TSizingResult& sized) {
    if (options.sizing.mode != TAspectMode::Edges || sized.width <= 0 || sized.height <= 0) return std::nullopt;
    const double estimate =
        EstimateCameraAspect(corners, pictureWidth, pictureHeight, options.sizing.focalLength35mm).ratio;
    if (!(estimate > 0) || !std::isfinite(estimate)) return std::nullopt;
    const double edges = double(sized.width) / sized.height;
    // An 800 x 1000 result has 0.8; an estimate of 0.707 is 0.884 of that, off by 0.116, so it is
    // returned.
    if (std::abs(estimate / edges - 1) <= kProportionTolerance) return std::nullopt;
    return estimate;
}

}  // namespace imgrectify
