#include "cli/FailureText.h"

#include "ork/Messages.h"

namespace imgrectify {

std::string FailureText(const std::exception_ptr& failure) {
    const TFailureMessage shown = FailureMessage(failure);
    return ErrorBoxText(MessageText(shown.message, shown.values));
}

}  // namespace imgrectify
