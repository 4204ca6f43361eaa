#pragma once
// Common sheet and screen proportions a camera estimate is snapped to.
#include <optional>
#include <string_view>

namespace imgrectify {

struct TPaperSize {
    std::string_view name;
    // Longer side divided by shorter side.
    double longToShort;
};

struct TSnappedPaper {
    const TPaperSize* paper = nullptr;
    // Width divided by height in the orientation of the estimate.
    double ratio = 1;
};

// Estimates within this relative distance of a size are taken as that size.
inline constexpr double kPaperTolerance = 0.03;

// The size nearest to the width:height ratio, in either orientation, when within kPaperTolerance.
std::optional<TSnappedPaper> NearestPaper(double ratio);

}  // namespace imgrectify
