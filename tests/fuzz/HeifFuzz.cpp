// Fuzz target: the HEIF and AVIF decoder (libheif wrapper); both formats share the reader.
#include "DeclaredSize.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace imgrectify;
    return fuzz::FuzzDecoder(data, size, fuzz::DeclaredPixelsHeif, ReadHeif);
}
