#include "engine/FilterKernel.h"

namespace imgrectify {

namespace {

// Keys (1981), "Cubic convolution interpolation for digital image processing", with a = -0.5:
// interpolating, and exact for quadratics.
double CubicWeight(double x) {
    constexpr double a = -0.5;
    if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
    return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
}

}  // namespace

const TFilterKernel kCubicKernel{2.0, CubicWeight};

}  // namespace imgrectify
