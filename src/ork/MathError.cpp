#include "ork/MathError.h"

namespace imgrectify {

const char* MathErrorText(TMathErrorKind kind) {
    switch (kind) {
        case TMathErrorKind::DivisionByZero: return "Floating point division by zero";
        case TMathErrorKind::InvalidOperation: return "Invalid floating point operation";
        case TMathErrorKind::Overflow: return "Floating point overflow";
    }
    return "Invalid floating point operation";
}

EMathError::EMathError(TMathErrorKind kind) : Error(MathErrorText(kind)), kind_(kind) {}

}  // namespace imgrectify
