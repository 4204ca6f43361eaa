#include "engine/PointDistance.h"

#include <cmath>

#include "ork/Extended.h"

namespace imgrectify {

namespace {
int32_t WrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
uint32_t WrappingSquare(int32_t a) { return static_cast<uint32_t>(a) * static_cast<uint32_t>(a); }
}  // namespace

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = WrappingSub(x1, x2);
    const int32_t dy = WrappingSub(y1, y2);
    const auto sum = static_cast<int32_t>(WrappingSquare(dx) + WrappingSquare(dy));
    if (sum < 0) return 0.0;  // the root of a negative number is an invalid operation
    return static_cast<double>(std::sqrt(static_cast<Extended>(sum)));
}

}  // namespace imgrectify
