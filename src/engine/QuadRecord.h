#pragma once
// Corners of an outline and the record the Correct command hands to the engine.
#include <array>
#include <cstdint>

namespace imgrectify {

class TBitmap;

// A point in picture pixel coordinates: x to the right, y downwards, (0, 0) the top-left pixel.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Corners 1 to 4 are Corners[0] to Corners[3]; after SortCorners they are top-left, top-right,
// bottom-right, bottom-left. Output is the picture the engine writes, owned by the caller.
struct TQuadRecord {
    std::array<TPoint, 4> Corners{};
    TBitmap* Output = nullptr;
};

}  // namespace imgrectify
