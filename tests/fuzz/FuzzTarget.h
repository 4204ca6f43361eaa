#pragma once
// What every fuzz target shares: the libFuzzer entry point and the harness's rules. A decoder
// may refuse its input only with the program's Error; a picture it returns must be whole
// (PictureInvariants). Anything else (another exception, a crash, a sanitizer report, a broken
// invariant) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ork/Error.h"
#include "picture/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace imgrectify::fuzz {

// Pictures the program would decode (up to kMaxPixelCount) but which declare more than this
// many pixels are skipped by the harness. A valid 100-byte run-length BMP or a tiny JPEG may
// declare 2^28 pixels; decoding those costs seconds and a gigabyte each and would drown every
// other input of a run. Sizes beyond the program's limit are still fed to the decoders, which
// must refuse them before taking memory.
inline constexpr int64_t kHarnessPixelCap = int64_t{1} << 16;

// True when the harness skips a picture of this declared size.
inline bool SkippedBySize(int64_t declaredPixels, int64_t cap) {
    return declaredPixels > cap && declaredPixels <= kMaxPixelCount;
}

// What LLVMFuzzerTestOneInput returns for an input it skipped: libFuzzer keeps it out of the
// corpus.
inline constexpr int kSkipped = -1;

using TDecoder = TBitmap (*)(TFileBytes);
using TSizeProbe = int64_t (*)(TFileBytes);

// Stops the run with a crash that libFuzzer records, naming the broken promise.
[[noreturn]] void Finding(const char* what);

// Checks what every decoded picture promises: size within the limit, rows of the format's
// stride, a palette of 2/16/256 entries exactly for palette formats, colours held multiplied
// by alpha where alpha is in use. Reads every pixel byte, so a short buffer is caught.
void PictureInvariants(const TBitmap& picture);

// The decoded picture, or an empty one when the decoder refused the file with its message.
inline TBitmap DecodeOrRefuse(TDecoder decode, TFileBytes file) {
    try {
        return decode(file);
    } catch (const Error&) {
        return {};
    }
}

// The file a writer gives for picture read back by read, which must give a picture of the same
// size; a writer or reader refusing with its message is the finding named what.
template <typename Write, typename Read>
TBitmap WrittenAndReadBack(const TBitmap& picture, Write write, Read read, const char* what) {
    TBitmap back;
    try {
        const std::vector<uint8_t> file = write(picture);
        back = read(TFileBytes(file));
    } catch (const Error&) {
        Finding(what);
    }
    if (back.Width() != picture.Width() || back.Height() != picture.Height()) Finding(what);
    PictureInvariants(back);
    return back;
}

// One decoder target: skip what the harness caps, decode, check the picture.
inline int FuzzDecoder(const uint8_t* data, size_t size, TSizeProbe probe, TDecoder decode) {
    const TFileBytes file(data, size);
    if (SkippedBySize(probe(file), kHarnessPixelCap)) return kSkipped;
    const TBitmap picture = DecodeOrRefuse(decode, file);
    if (!picture.Empty()) PictureInvariants(picture);
    return 0;
}

}  // namespace imgrectify::fuzz
