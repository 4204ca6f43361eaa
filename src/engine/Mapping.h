#pragma once
// The projective mapping between a source picture and the straightened output.
#include <array>
#include <cstdint>

namespace imgrectify {

// Coefficients m1..m8 at indices 1..8 (index 0 unused). A source point (x, y) lands on output
// position u = (m1 x + m4 y + m6) / (m3 x + m5 y + 1), v = (m2 x + m8 y + m7) / (same).
// Output positions count from 1 at the output's top-left corner, while output pixels count
// from 0: pixel (i, j) sits at position (i, j), one step before corner 1 for i = j = 0.
struct TMapping {
    std::array<double, 9> m{};
};

// The source position of output pixel (i, j), rounded (to nearest, ties to even) and truncated
// on each axis; only the low 32 bits of each 64-bit integer count.
struct TSourcePosition {
    int32_t xr = 0;
    int32_t xt = 0;
    int32_t yr = 0;
    int32_t yt = 0;
    friend bool operator==(const TSourcePosition&, const TSourcePosition&) = default;
};

// The reference evaluation: the terms, products and differences in extended precision, the two
// numerators and denominators stored as doubles, each quotient formed in extended precision from
// them and stored as a double. Raises EMathError where that arithmetic fails.
TSourcePosition MapPixelExact(const TMapping& mapping, int32_t i, int32_t j);

// Both source coordinates as stored doubles, before rounding; for diagnostics and tests.
struct TSourcePoint {
    double sx = 0;
    double sy = 0;
};
TSourcePoint MapPixelCoordinates(const TMapping& mapping, int32_t i, int32_t j);

}  // namespace imgrectify
