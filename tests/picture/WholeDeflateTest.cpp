// The whole-buffer zlib stream: a valid stream that zlib inflates to its input, with the header
// zlib writes for the level, and about as small as zlib's own at that level.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "picture/WholeDeflate.h"

namespace imgrectify {
namespace {

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t size) {
    std::vector<uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    out.resize(length);
    return out;
}

// Repeats with variation, so that matches reach far back.
std::vector<uint8_t> Sample(size_t size) {
    std::vector<uint8_t> data(size);
    std::mt19937 random(7);
    for (size_t i = 0; i < size; ++i) data[i] = i >= 1000 && random() % 4 != 0 ? data[i - 1000] : static_cast<uint8_t>(random());
    return data;
}

TEST(WholeZlibStream, InflatesToItsInputWithZlibsHeaderForTheLevel) {
    const struct {
        int level;
        uint8_t flags;  // zlib's second header byte: FLEVEL and check bits
    } levels[] = {{1, 0x01}, {5, 0x5E}, {6, 0x9C}, {7, 0xDA}, {9, 0xDA}};
    for (const auto& l : levels) {
        for (const size_t size : {size_t{0}, size_t{1}, size_t{70000}, size_t{3} << 20}) {
            const std::vector<uint8_t> data = Sample(size);
            const std::vector<uint8_t> stream = WholeZlibStream(data.data(), data.size(), l.level);
            ASSERT_GE(stream.size(), 6u);
            EXPECT_EQ(stream[0], 0x78) << l.level;
            EXPECT_EQ(stream[1], l.flags) << l.level;
            EXPECT_EQ(Inflated(stream, size), data) << "level " << l.level << ", " << size << " bytes";
        }
    }
}

TEST(WholeZlibStream, AboutAsSmallAsZlibAtTheSameLevel) {
    const std::vector<uint8_t> data = Sample(size_t{2} << 20);
    std::vector<uint8_t> zlib(compressBound(static_cast<uLong>(data.size())));
    uLongf length = static_cast<uLongf>(zlib.size());
    ASSERT_EQ(compress2(zlib.data(), &length, data.data(), static_cast<uLong>(data.size()), 7), Z_OK);
    EXPECT_LE(WholeZlibStream(data.data(), data.size(), 7).size(), length + length / 100);
}

}  // namespace
}  // namespace imgrectify
