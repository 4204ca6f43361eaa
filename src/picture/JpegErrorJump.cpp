#include "picture/JpegErrorJump.h"

#include "ork/Error.h"

namespace imgrectify {
namespace {

[[noreturn]] void JumpToGuard(j_common_ptr codec) {
    auto* errors = reinterpret_cast<TJpegErrorJump*>(codec->err);
    std::longjmp(errors->jump, 1);
}

void DropMessage(j_common_ptr, int) {}
void DropOutput(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallJpegErrorJump(TJpegErrorJump& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = JumpToGuard;
    manager->emit_message = DropMessage;
    manager->output_message = DropOutput;
    return manager;
}

void ThrowJpegError(int messageCode) { throw Error(TMessage::JpegError, {std::to_string(messageCode)}); }

}  // namespace imgrectify
