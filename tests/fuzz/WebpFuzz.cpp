// Fuzz target: the WebP decoder (libwebp wrapper).
#include "DeclaredSize.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace imgrectify;
    return fuzz::FuzzDecoder(data, size, fuzz::DeclaredPixelsWebp, ReadWebp);
}
