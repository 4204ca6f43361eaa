#include "picture/WholeDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace imgrectify {

namespace {

struct TCompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// libdeflate names a level's FLEVEL its own way (level 7 as zlib's default, 2); the header says
// what zlib says for the same level, as the one-stream writer's does. The check bits cover only
// the two header bytes.
void NameLevelAsZlib(std::vector<uint8_t>& stream, int level) {
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    int flags = (stream[1] & 0x20) | flevel << 6;
    flags += (31 - (stream[0] * 256 + flags) % 31) % 31;
    stream[1] = static_cast<uint8_t>(flags);
}

}  // namespace

std::vector<uint8_t> WholeZlibStream(const uint8_t* data, size_t size, int level) {
    const std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::bad_alloc();
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), size));
    const size_t length = libdeflate_zlib_compress(compressor.get(), data, size, out.data(), out.size());
    // The bound always suffices: nothing written means no room was found for the stream.
    if (length == 0) throw std::bad_alloc();
    out.resize(length);
    NameLevelAsZlib(out, level);
    return out;
}

}  // namespace imgrectify
