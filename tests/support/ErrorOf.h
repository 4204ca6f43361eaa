#pragma once
// The message a call fails with, for tests that compare what the user would read.
#include <functional>
#include <string>
#include <utility>

#include "ork/Error.h"

namespace imgrectify {

inline constexpr const char* kNoError = "no error";

// The message of the Error that call(arguments...) throws, or kNoError when it returns.
template <typename Call, typename... Arguments>
std::string ErrorOf(Call&& call, Arguments&&... arguments) {
    try {
        std::invoke(std::forward<Call>(call), std::forward<Arguments>(arguments)...);
    } catch (const Error& e) {
        return e.what();
    }
    return kNoError;
}

}  // namespace imgrectify
