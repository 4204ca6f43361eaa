#include "cli/FailureText.h"

#include <new>

namespace imgrectify {

std::string ErrorBoxText(const std::string& message) {
    // In UTF-8 every byte of a multi-byte character lies above '.', so the last byte decides
    // as the last character's code would.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return ErrorBoxText("Out of memory");
    } catch (const std::exception& e) {
        return ErrorBoxText(e.what());
    } catch (...) {
        return ErrorBoxText("Unknown error");
    }
}

}  // namespace imgrectify
