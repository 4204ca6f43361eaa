#pragma once
// libjpeg ends a fatal error by calling error_exit, which must not return. Ours jumps back into
// JpegGuarded, which turns the jump into Error "JPEG error #%d" with libjpeg's message code.
// Warnings and trace messages are dropped: a damaged file decodes as far as it can, and the
// library never prints.
//
// Only plain C work may run inside a guarded call: the jump skips any destructor between the
// error and the guard, so C++ objects are made before the guard or after it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace imgrectify {

struct TJpegErrorJump {
    jpeg_error_mgr manager;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

// Sets errors up and returns the manager to put into a codec's err field.
jpeg_error_mgr* InstallJpegErrorJump(TJpegErrorJump& errors);

[[noreturn]] void ThrowJpegError(int messageCode);

template <typename Call>
void JpegGuarded(TJpegErrorJump& errors, Call&& call) {
    if (setjmp(errors.jump) != 0) ThrowJpegError(errors.manager.msg_code);
    call();
}

}  // namespace imgrectify
