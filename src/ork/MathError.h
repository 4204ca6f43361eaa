#pragma once
// The three floating-point errors of the numeric setting, with the run-time's texts.
#include "ork/Error.h"

namespace imgrectify {

enum class TMathErrorKind { DivisionByZero, InvalidOperation, Overflow };

class EMathError : public Error {
public:
    explicit EMathError(TMathErrorKind kind);
    TMathErrorKind Kind() const { return kind_; }

private:
    TMathErrorKind kind_;
};

}  // namespace imgrectify
