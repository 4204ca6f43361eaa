#pragma once
// A TIFF file held in memory, opened through libtiff's client interface with error and warning
// handlers of this one handle (never the process-wide ones) and a single-allocation limit.
#include <tiffio.h>

#include <cstdint>
#include <memory>

#include "picture/Codecs.h"

namespace imgrectify {

// The bytes libtiff reads from, its read position, and the first error it reported.
struct TTiffSource {
    TFileBytes file;
    uint64_t position = 0;
    char firstError[512] = {};
};

struct TTiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffClose>;

// Opens source for reading; null when libtiff refuses the file (source.firstError says why,
// when libtiff said).
TTiffHandle OpenTiffInMemory(TTiffSource& source);

}  // namespace imgrectify
