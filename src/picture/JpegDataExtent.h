#pragma once
// How much a JPEG file's compressed data can hold, read from its markers before libjpeg sees it,
// so that the work and memory a file gets follow its data and not only its declared size.
#include <cstdint>

#include "picture/Codecs.h"

namespace imgrectify {

struct TJpegDataExtent {
    // Bytes worth decoding: the whole file, or the file up to the first scan after the first
    // one whose data is too short to touch its blocks (a run of such scans would cost a pass
    // over the whole picture each and add nothing). libjpeg ends there as in a file cut short.
    uint64_t usefulLength = 0;
    // Entropy-coded bytes of the scans within usefulLength.
    uint64_t entropyBytes = 0;
};

// Never throws: a file the walk does not understand is measured as far as it goes, and
// libjpeg then gives its own message.
TJpegDataExtent MeasureJpegData(TFileBytes file);

// Bytes of whole-picture coefficient buffer (progressive and multi-scan files) that entropy
// data of the given size can fill. Every block has 64 two-byte coefficients and needs at least
// one bit of DC code in a Huffman-coded file; the fixed part keeps small pictures and files
// cut short opening as before.
uint64_t CoefficientBytesDataCanFill(uint64_t entropyBytes);

}  // namespace imgrectify
