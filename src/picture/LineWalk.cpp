#include "picture/LineWalk.h"

#include <algorithm>
#include <cstdlib>

namespace imgrectify {
namespace {

// Corners 4e9 pixels apart make products near 2^66: the clipping bounds need 128 bits.
using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) {  // b > 0
    const Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

Wide CeilDiv(Wide a, Wide b) {  // b > 0
    const Wide q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

int64_t Sign(int64_t v) { return (v > 0) - (v < 0); }

// Offsets t >= 0 along a direction (sign) from start that stay within 0 .. size - 1.
void OffsetRange(int64_t start, int64_t sign, int64_t size, Wide& lo, Wide& hi) {
    if (sign > 0) {
        lo = -start;
        hi = size - 1 - start;
    } else {
        lo = start - (size - 1);
        hi = start;
    }
}

}  // namespace

TLineWalk::TLineWalk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width, int height) {
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    xMajor_ = std::llabs(dx) >= std::llabs(dy);
    const int64_t majorStart = xMajor_ ? x0 : y0;
    const int64_t minorStart = xMajor_ ? y0 : x0;
    const int64_t majorDelta = xMajor_ ? dx : dy;
    const int64_t minorDelta = xMajor_ ? dy : dx;
    const int64_t majorSize = xMajor_ ? width : height;
    const int64_t minorSize = xMajor_ ? height : width;
    const int64_t n = std::llabs(majorDelta);
    const int64_t d = std::llabs(minorDelta);
    if (n == 0 || width <= 0 || height <= 0) return;

    majorStep_ = Sign(majorDelta);
    minorStep_ = Sign(minorDelta);
    twoN_ = 2 * n;
    twoD_ = 2 * d;

    // Steps whose major coordinate is inside the picture.
    Wide first, last;
    OffsetRange(majorStart, majorStep_, majorSize, first, last);
    first = std::max<Wide>(first, 0);
    last = std::min<Wide>(last, n - 1);

    // Steps whose minor coordinate is inside: m(i) within [lo, hi], m never decreasing.
    if (d == 0) {
        if (minorStart < 0 || minorStart >= minorSize) return;
    } else {
        Wide lo, hi;
        OffsetRange(minorStart, minorStep_, minorSize, lo, hi);
        const Wide twoN = twoN_, twoD = twoD_;
        first = std::max(first, CeilDiv(twoN * lo - n + 1, twoD));
        last = std::min(last, FloorDiv(twoN * (hi + 1) - n, twoD));
    }
    if (first > last) return;

    const Wide q = 2 * first * d + n - 1;
    count_ = static_cast<int64_t>(last - first + 1);
    major_ = majorStart + majorStep_ * static_cast<int64_t>(first);
    minor_ = minorStart + minorStep_ * static_cast<int64_t>(q / twoN_);
    remainder_ = static_cast<int64_t>(q % twoN_);
}

}  // namespace imgrectify
