// The walk over a JPEG file's markers that measures its entropy-coded data before libjpeg
// decodes it: where a scan's data ends among stuffed bytes, restart markers and fill bytes.
#include <gtest/gtest.h>

#include <vector>

#include "picture/JpegDataExtent.h"

using namespace imgrectify;

namespace {

// SOI, then one scan header (one component, spectral range 0..63), then `data`, then `tail`.
std::vector<uint8_t> OneScan(const std::vector<uint8_t>& data, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> file = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), tail.begin(), tail.end());
    // No spare capacity: a read past the last byte is one past the allocation, which the
    // sanitizer build catches.
    file.shrink_to_fit();
    return file;
}

struct TDataCase {
    const char* name;
    std::vector<uint8_t> data;  // the scan's entropy-coded bytes
    std::vector<uint8_t> tail;  // what follows them
};

TEST(MeasureJpegData, ScanDataEndsAtTheFirstMarkerThatIsNoRestartOrStuffing) {
    const TDataCase cases[] = {
        {"plain data, then EOI", {0x12, 0x34, 0x56}, {0xFF, 0xD9}},
        {"stuffed 0xFF 0x00 and restart markers inside", {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xD7, 0x78}, {0xFF, 0xD9}},
        {"fill bytes before the marker belong to the data", {0x12, 0xFF, 0xFF, 0x00, 0x34, 0xFF, 0xFF}, {0xFF, 0xD9}},
        {"the next segment's marker ends it too", {0x12, 0x34}, {0xFF, 0xC4, 0x00, 0x02, 0xFF, 0xD9}},
        {"cut short: the data runs to the end", {0x12, 0x34, 0x56}, {}},
        {"cut short on a lone 0xFF", {0x12, 0x34, 0xFF}, {}},
        {"long data without a 0xFF", std::vector<uint8_t>(5000, 0x5A), {0xFF, 0xD9}},
    };
    for (const TDataCase& c : cases) {
        const std::vector<uint8_t> file = OneScan(c.data, c.tail);
        const TJpegDataExtent extent = MeasureJpegData(file);
        EXPECT_EQ(extent.entropyBytes, c.data.size()) << c.name;
        EXPECT_EQ(extent.usefulLength, file.size()) << c.name;
    }
}

}  // namespace
