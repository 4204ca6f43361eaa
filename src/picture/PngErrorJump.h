#pragma once
// libpng ends a fatal error by calling our error function, which keeps libpng's text and jumps
// back into PngGuarded; the guard turns the jump into Error with the message that the codec's
// Describe function makes of that text. Warnings are dropped: libpng never prints.
//
// Only plain C work may run inside a guarded call: the jump skips any destructor between the
// error and the guard, so C++ objects are made before the guard or after it.
#include <png.h>

#include <string>

#include "ork/Error.h"

namespace imgrectify {

struct TPngErrors {
    char text[256] = {};  // libpng's text of the first fatal error
    bool endOfData = false;  // set by a reader that ran out of bytes
};

// The error and warning functions to hand to png_create_read_struct/png_create_write_struct,
// with a TPngErrors as their error pointer.
void PngErrorJump(png_structp png, png_const_charp text);
void PngDropWarning(png_structp png, png_const_charp text);

using TPngDescribe = Error (*)(const TPngErrors& errors);

[[noreturn]] void ThrowPngError(const TPngErrors& errors, TPngDescribe describe);

template <typename Call>
void PngGuarded(png_structp png, const TPngErrors& errors, TPngDescribe describe, Call&& call) {
    if (setjmp(png_jmpbuf(png)) != 0) ThrowPngError(errors, describe);
    call();
}

}  // namespace imgrectify
