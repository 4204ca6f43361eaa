#pragma once
// Arithmetic of the numeric setting: 80-bit extended operations, each rounded to extended (to
// nearest, ties to even), values rounded to double where they are stored. Division by zero,
// invalid operations and overflow raise EMathError; underflow and inexact results are silent.
#include <cmath>
#include <cstdint>
#include <limits>

#include "ork/MathError.h"

namespace imgrectify {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the numeric setting needs the 80-bit extended format (64-bit significand)");

using Extended = long double;

[[noreturn]] void RaiseMathError(TMathErrorKind kind);

namespace detail {
// A NaN out of non-NaN operands is an invalid operation; an infinity out of finite ones an
// overflow.
inline Extended Checked(Extended result, Extended a, Extended b) {
    if (__builtin_expect(!std::isfinite(result), 0)) {
        if (std::isnan(result) && !std::isnan(a) && !std::isnan(b))
            RaiseMathError(TMathErrorKind::InvalidOperation);
        if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
            RaiseMathError(TMathErrorKind::Overflow);
    }
    return result;
}
}  // namespace detail

inline Extended XMul(Extended a, Extended b) { return detail::Checked(a * b, a, b); }
inline Extended XSub(Extended a, Extended b) { return detail::Checked(a - b, a, b); }

inline Extended XDiv(Extended a, Extended b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a)) RaiseMathError(TMathErrorKind::InvalidOperation);
        if (std::isfinite(a)) RaiseMathError(TMathErrorKind::DivisionByZero);
    }
    return detail::Checked(a / b, a, b);
}

// Rounds an extended value to the double it is stored as.
inline double StoreDouble(Extended value) {
    const double stored = static_cast<double>(value);
    if (__builtin_expect(std::isinf(stored), 0) && std::isfinite(value))
        RaiseMathError(TMathErrorKind::Overflow);
    return stored;
}

// Rounding (to nearest, ties to even) or truncation of a double to a 64-bit integer; values
// outside the 64-bit range, infinities and NaN are invalid operations.
int64_t RoundToInt64(double value);
int64_t TruncToInt64(double value);

// The low 32 bits of a 64-bit integer read as a signed value.
inline int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace imgrectify
