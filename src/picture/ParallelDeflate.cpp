#include "picture/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace imgrectify {

namespace {

constexpr size_t kDictionarySize = 32768;
constexpr int kRawWindowBits = -15;  // raw deflate: the header and check are written here
constexpr int kMemoryLevel = 8;

// zlib's header for the level: deflate with a 32 KiB window, the level's FLEVEL, check bits.
void AppendHeader(std::vector<uint8_t>& out, int level) {
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(static_cast<uint8_t>(cmf));
    out.push_back(static_cast<uint8_t>(flg));
}

class TRawDeflater {
public:
    explicit TRawDeflater(int level) {
        if (deflateInit2(&z_, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~TRawDeflater() { deflateEnd(&z_); }
    TRawDeflater(const TRawDeflater&) = delete;
    TRawDeflater& operator=(const TRawDeflater&) = delete;

    // Deflates one block; a last block finishes the stream, others end with a sync flush.
    std::vector<uint8_t> Block(const uint8_t* dictionary, size_t dictionarySize, const uint8_t* data, size_t size,
                               bool last) {
        if (deflateReset(&z_) != Z_OK) throw std::bad_alloc();
        if (dictionarySize > 0 &&
            deflateSetDictionary(&z_, dictionary, static_cast<uInt>(dictionarySize)) != Z_OK) {
            throw std::bad_alloc();
        }
        std::vector<uint8_t> out(deflateBound(&z_, static_cast<uLong>(size)) + 64);
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(size);
        size_t produced = 0;
        for (;;) {
            z_.next_out = out.data() + produced;
            z_.avail_out = static_cast<uInt>(out.size() - produced);
            const int result = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
            produced = out.size() - z_.avail_out;
            if (result == Z_STREAM_ERROR) throw std::bad_alloc();
            // Done when all input is taken and the flush had room to complete.
            if (last ? result == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) break;
            out.resize(out.size() * 2);
        }
        out.resize(produced);
        return out;
    }

private:
    z_stream z_{};
};

}  // namespace

std::vector<uint8_t> ParallelZlibStream(const uint8_t* data, size_t size, int level, int threads,
                                        size_t blockSize) {
    blockSize = std::max(blockSize, kDictionarySize);
    const size_t blocks = std::max<size_t>(1, (size + blockSize - 1) / blockSize);
    std::vector<std::vector<uint8_t>> pieces(blocks);
    std::vector<uLong> checks(blocks);
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;

    const auto work = [&] {
        try {
            TRawDeflater deflater(level);
            for (size_t k = next++; k < blocks; k = next++) {
                const size_t begin = k * blockSize;
                const size_t length = std::min(blockSize, size - std::min(size, begin));
                const size_t dictionary = std::min(begin, kDictionarySize);
                pieces[k] = deflater.Block(data + begin - dictionary, dictionary, data + begin, length, k + 1 == blocks);
                checks[k] = adler32(1L, data + begin, static_cast<uInt>(length));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            next = blocks;  // the others stop too
        }
    };
    const int count = static_cast<int>(std::clamp<size_t>(static_cast<size_t>(std::max(threads, 1)), 1, blocks));
    std::vector<std::thread> helpers;
    for (int i = 1; i < count; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);

    std::vector<uint8_t> out;
    size_t total = 6;
    for (const auto& piece : pieces) total += piece.size();
    out.reserve(total);
    AppendHeader(out, level);
    uLong check = 1L;
    for (size_t k = 0; k < blocks; ++k) {
        out.insert(out.end(), pieces[k].begin(), pieces[k].end());
        const size_t length = std::min(blockSize, size - std::min(size, k * blockSize));
        check = adler32_combine(check, checks[k], static_cast<z_off_t>(length));
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(check >> shift));
    return out;
}

}  // namespace imgrectify
