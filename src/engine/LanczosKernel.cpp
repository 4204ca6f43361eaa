#include "engine/FilterKernel.h"

#include <cmath>
#include <numbers>

namespace imgrectify {

namespace {

constexpr double kLobes = 3;

// sinc(x) sinc(x / 3), sinc(x) = sin(pi x) / (pi x).
double LanczosWeight(double x) {
    if (x < 1e-9) return 1;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

}  // namespace

const TFilterKernel kLanczosKernel{kLobes, LanczosWeight};

}  // namespace imgrectify
