#include "picture/PngErrorJump.h"

#include <cstring>

#include "ork/Error.h"

namespace imgrectify {

void PngErrorJump(png_structp png, png_const_charp text) {
    auto* errors = static_cast<TPngErrors*>(png_get_error_ptr(png));
    if (errors != nullptr && errors->text[0] == '\0' && text != nullptr) {
        std::strncpy(errors->text, text, sizeof errors->text - 1);
    }
    png_longjmp(png, 1);
}

void PngDropWarning(png_structp, png_const_charp) {}

void ThrowPngError(const TPngErrors& errors, TPngDescribe describe) {
    throw describe(errors);
}

}  // namespace imgrectify
