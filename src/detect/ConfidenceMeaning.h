#pragma once
// What a detection confidence means, measured: of the outlines detection returned within each
// band of confidence, how many were the page (Jaccard index 0.90 or more against the labelled
// outline; an outline on a picture without a page counts as wrong). Measured on 54 labelled
// phone photos of sheets, 31 pictures without a page and 40 generated photos of pages on busy
// desks (scripts/fetch-detect-photos, tests/data/detect, make-page-photo seeds 1-40 at
// 1000 x 750), with measure-detection.
#include <algorithm>
#include <iterator>

namespace imgrectify {

struct TConfidenceBand {
    double from = 0, to = 0;  // confidence in [from, to); the last band includes 1
    int right = 0;            // outlines in the band that were the page
    int returned = 0;         // outlines returned in the band
};

inline constexpr TConfidenceBand kConfidenceBands[] = {
    {0.47, 0.60, 7, 8},
    {0.60, 0.80, 42, 42},
    {0.80, 1.00, 43, 43},
};

// The band a returned outline's confidence falls in.
inline const TConfidenceBand& ConfidenceBandOf(double confidence) {
    const auto* band = std::find_if(std::begin(kConfidenceBands), std::end(kConfidenceBands),
                                    [&](const TConfidenceBand& b) { return confidence < b.to; });
    return band == std::end(kConfidenceBands) ? kConfidenceBands[std::size(kConfidenceBands) - 1] : *band;
}

}  // namespace imgrectify
