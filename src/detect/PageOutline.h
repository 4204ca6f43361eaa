#pragma once
// What page detection returns, in picture pixel coordinates: x to the right, y downwards,
// (0, 0) the centre of the top-left pixel; decimals carry sub-pixel positions.
#include <array>

namespace imgrectify {

struct TPagePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TPagePoint&, const TPagePoint&) = default;
};

struct TPageOutline {
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<TPagePoint, 4> corners{};
    // How sure the detector is that this is a page: 0 (barely) to 1 (clear edges all round).
    double confidence = 0;
};

}  // namespace imgrectify
