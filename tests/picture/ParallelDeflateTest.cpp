// The block-parallel zlib stream: one valid stream whatever the blocks and threads, and the
// same bytes for any thread count.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "picture/ParallelDeflate.h"

namespace imgrectify {
namespace {

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t size) {
    std::vector<uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    out.resize(length);
    return out;
}

// Repeats with variation, so that matches reach back across block boundaries.
std::vector<uint8_t> Sample(size_t size) {
    std::vector<uint8_t> data(size);
    std::mt19937 random(7);
    for (size_t i = 0; i < size; ++i) data[i] = i >= 1000 && random() % 4 != 0 ? data[i - 1000] : static_cast<uint8_t>(random());
    return data;
}

TEST(ParallelZlibStream, InflatesToItsInputAtEveryBlockBoundary) {
    constexpr size_t kBlock = 32768;
    for (const size_t size : {size_t{0}, size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17}) {
        const std::vector<uint8_t> data = Sample(size);
        for (const int threads : {1, 3}) {
            const std::vector<uint8_t> stream = ParallelZlibStream(data.data(), data.size(), 7, threads, kBlock);
            EXPECT_EQ(Inflated(stream, size), data) << size << " bytes on " << threads;
            // zlib's header for level 7 with the default window.
            EXPECT_EQ(stream[0], 0x78);
            EXPECT_EQ(stream[1], 0xDA);
        }
    }
}

TEST(ParallelZlibStream, BytesDoNotDependOnTheThreadCount) {
    const std::vector<uint8_t> data = Sample(5 * 40000 + 3);
    const std::vector<uint8_t> one = ParallelZlibStream(data.data(), data.size(), 7, 1, 40000);
    for (const int threads : {2, 4, 9}) EXPECT_EQ(ParallelZlibStream(data.data(), data.size(), 7, threads, 40000), one);
}

TEST(ParallelZlibStream, DictionaryKeepsCompressionCloseToOneStream) {
    const std::vector<uint8_t> data = Sample(8 * 32768);
    std::vector<uint8_t> single(compressBound(static_cast<uLong>(data.size())));
    uLongf length = static_cast<uLongf>(single.size());
    ASSERT_EQ(compress2(single.data(), &length, data.data(), static_cast<uLong>(data.size()), 7), Z_OK);
    const std::vector<uint8_t> blocks = ParallelZlibStream(data.data(), data.size(), 7, 2, 32768);
    // Eight blocks of 32 KiB: a few bytes of flush markers each, no loss of matches.
    EXPECT_LT(blocks.size(), length + 8 * 64);
}

}  // namespace
}  // namespace imgrectify
