#include "cli/FailureText.h"

#include "ork/Messages.h"

#include "cli/PageCorners.h"

namespace imgrectify {

std::string FailureText(const std::exception_ptr& failure) {
    // A picture without a page: a command-line message, shown as it is.
    try {
        std::rethrow_exception(failure);
    } catch (const ENoPageFound& e) {
        return e.what();
    } catch (...) {
    }
    const TFailureMessage shown = FailureMessage(failure);
    return ErrorBoxText(MessageText(shown.message, shown.values));
}

}  // namespace imgrectify
