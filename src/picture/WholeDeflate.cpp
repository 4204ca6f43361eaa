#include "picture/WholeDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace imgrectify {

namespace {

struct TCompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

}  // namespace

std::vector<uint8_t> WholeZlibStream(const uint8_t* data, size_t size, int level) {
    const std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::bad_alloc();
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), size));
    const size_t length = libdeflate_zlib_compress(compressor.get(), data, size, out.data(), out.size());
    // The bound always suffices: nothing written means no room was found for the stream.
    if (length == 0) throw std::bad_alloc();
    out.resize(length);
    return out;
}

}  // namespace imgrectify
