#include "ork/MathError.h"

namespace imgrectify {

namespace {

TMessage MathErrorMessage(TMathErrorKind kind) {
    switch (kind) {
        case TMathErrorKind::DivisionByZero: return TMessage::DivisionByZero;
        case TMathErrorKind::InvalidOperation: return TMessage::InvalidOperation;
        case TMathErrorKind::Overflow: return TMessage::Overflow;
    }
    return TMessage::InvalidOperation;
}

}  // namespace

EMathError::EMathError(TMathErrorKind kind) : Error(MathErrorMessage(kind)), kind_(kind) {}

}  // namespace imgrectify
