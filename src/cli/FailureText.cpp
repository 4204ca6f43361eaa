#include "cli/FailureText.h"

#include <new>

#include "cli/PageCorners.h"

namespace imgrectify {

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ENoPageFound& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return ErrorBoxText("Out of memory");
    } catch (const std::exception& e) {
        return ErrorBoxText(e.what());
    } catch (...) {
        return ErrorBoxText("Unknown error");
    }
}

}  // namespace imgrectify
