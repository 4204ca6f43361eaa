#include "ork/Extended.h"

namespace imgrectify {

void RaiseMathError(TMathErrorKind kind) { throw EMathError(kind); }

namespace {
constexpr double kTwoTo63 = 9223372036854775808.0;

bool FitsInt64(double integral) { return integral >= -kTwoTo63 && integral < kTwoTo63; }
}  // namespace

int64_t RoundToInt64(double value) {
    // Doubles of magnitude 2^52 and more are integers already, so rounding never leaves the range
    // of a value that was inside it.
    const double rounded = std::nearbyint(value);
    if (!FitsInt64(rounded)) RaiseMathError(TMathErrorKind::InvalidOperation);
    return static_cast<int64_t>(rounded);
}

int64_t TruncToInt64(double value) {
    const double truncated = std::trunc(value);
    if (!FitsInt64(truncated)) RaiseMathError(TMathErrorKind::InvalidOperation);
    return static_cast<int64_t>(truncated);
}

}  // namespace imgrectify
