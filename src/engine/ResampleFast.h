#pragma once
// The fast, bit-identical evaluation of the whole output: certified double arithmetic for the
// source positions (CertifiedMapping.h) with the reference evaluation wherever the certificate
// fails, a reader chosen once for the source's pixel format (SourceReaders.h), rows across threads.
#include <cstdint>

#include "engine/Mapping.h"

namespace imgrectify {

class TBitmap;

// Fills every pixel of output (pf24bit, already sized) from source through mapping, on
// RowThreadCount(threadCount, ...) threads. The result, and on an error the error's kind and the
// output's pixels, are those of the pixel-by-pixel evaluation (MapPixelExact and the exact rule)
// run on rows 0, 1, ... in turn over a zero-filled output: after an error the pixels before the failing one (in row-major order) are written and
// every other pixel is zero, whatever the output held before.
void ResamplePicture(const TBitmap& source, const TMapping& mapping, TBitmap& output, int threadCount);

}  // namespace imgrectify
