// TIFF decoder, on files made by libtiff itself.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "LibraryMadeFiles.h"
#include "ork/Error.h"
#include "picture/Codecs.h"

namespace imgrectify {
namespace {

using testfiles::MakeTiff;
using testfiles::TTiffPage;

std::string ErrorOf(TFileBytes file) {
    try {
        ReadTiff(file);
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TTiffPage RgbPage(int width, int height, uint8_t base) {
    TTiffPage page{width, height, 3, 8, -1, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.samples.insert(page.samples.end(), {static_cast<uint8_t>(base + x), static_cast<uint8_t>(10 * y), 77});
    return page;
}

TEST(ReadTiff, RgbPageGivesThirtyTwoBitsBlueGreenRedAlpha) {
    const TBitmap picture = ReadTiff(MakeTiff({RgbPage(5, 7, 100)}));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
    ASSERT_EQ(picture.Width(), 5);
    ASSERT_EQ(picture.Height(), 7);
    EXPECT_TRUE(picture.AlphaInUse());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) {
            const TRGBQuad expected{77, static_cast<uint8_t>(10 * y), static_cast<uint8_t>(100 + x), 255};
            EXPECT_EQ(picture.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST(ReadTiff, OtherSampleLayoutsAlsoGiveThirtyTwoBits) {
    TTiffPage gray{3, 1, 1, 8, -1, {0, 128, 255}};
    TTiffPage deep{1, 1, 3, 16, -1, {}};
    for (const uint16_t sample : {uint16_t{0x1234}, uint16_t{0xABCD}, uint16_t{0xFFFF}}) {
        uint8_t bytes[2];
        // libtiff takes 16-bit samples in the machine's order and scales them by 255/65535.
        std::memcpy(bytes, &sample, 2);
        deep.samples.insert(deep.samples.end(), bytes, bytes + 2);
    }
    // Straight (unassociated) alpha is multiplied in; associated alpha is taken as it is.
    TTiffPage straight{1, 1, 4, 8, EXTRASAMPLE_UNASSALPHA, {200, 100, 50, 128}};
    TTiffPage associated{1, 1, 4, 8, EXTRASAMPLE_ASSOCALPHA, {100, 50, 25, 128}};
    struct Case { const char* what; TTiffPage page; int x; TRGBQuad expected; };
    const Case cases[] = {
        {"gray", gray, 1, {128, 128, 128, 255}},
        {"16-bit samples", deep, 0, {0xFF, 0xAB, 0x12, 255}},
        {"straight alpha", straight, 0, {25, 50, 100, 128}},
        {"associated alpha", associated, 0, {25, 50, 100, 128}},
    };
    for (const Case& c : cases) {
        const TBitmap picture = ReadTiff(MakeTiff({c.page}));
        ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit) << c.what;
        EXPECT_TRUE(picture.AlphaInUse()) << c.what;
        const TRGBQuad got = picture.Pixel(c.x, 0);
        EXPECT_EQ(got, c.expected) << c.what << ": " << int(got.rgbBlue) << "," << int(got.rgbGreen) << ","
                                   << int(got.rgbRed) << "," << int(got.rgbReserved);
    }
}

TEST(ReadTiff, OnlyTheFirstPageIsRead) {
    const TBitmap picture = ReadTiff(MakeTiff({RgbPage(2, 2, 10), RgbPage(3, 3, 200)}));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Pixel(1, 0).rgbRed, 11);
}

TEST(ReadTiff, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = MakeTiff({RgbPage(16, 16, 0)});
    std::vector<uint8_t> notTiff = good;
    notTiff[0] = 'Q';
    // The pixel data follows the 8-byte header; cut into it.
    const std::vector<uint8_t> cutShort(good.begin(), good.begin() + 200);
    for (const auto& [what, file] : {std::pair<const char*, std::vector<uint8_t>>{"not a TIFF", notTiff},
                                     {"cut short", cutShort}, {"empty", {}}}) {
        const std::string message = ErrorOf(file);
        EXPECT_EQ(message.rfind("TIFF image is not valid (", 0), 0u) << what << ": " << message;
    }
}

// Sets the value of the first directory entry with the given tag (a little-endian classic TIFF).
void SetTag(std::vector<uint8_t>& file, uint16_t tag, uint32_t value) {
    ASSERT_EQ(file[0], 'I');
    uint32_t directory = 0;
    std::memcpy(&directory, &file[4], 4);
    uint16_t count = 0;
    std::memcpy(&count, &file[directory], 2);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t* entry = &file[directory + 2 + 12u * i];
        uint16_t entryTag = 0;
        std::memcpy(&entryTag, entry, 2);
        if (entryTag != tag) continue;
        const uint16_t longType = 4;
        std::memcpy(entry + 2, &longType, 2);
        std::memcpy(entry + 8, &value, 4);
        return;
    }
    FAIL() << "no tag " << tag;
}

TEST(ReadTiff, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    std::vector<uint8_t> file = MakeTiff({RgbPage(4, 4, 0)});
    SetTag(file, TIFFTAG_IMAGEWIDTH, 100000);
    SetTag(file, TIFFTAG_IMAGELENGTH, 100000);
    EXPECT_EQ(ErrorOf(file), "Picture is too large (100000 x 100000)");
}

// One RGBA page of width x height pixels in tiles of tileSide x tileSide: every tile whole and
// uncompressed (deflated 0), or only the first one, deflated from that many noisy samples.
std::vector<uint8_t> MakeTiledTiff(uint32_t width, uint32_t height, uint32_t tileSide, size_t deflated = 0) {
    const std::string path = ::testing::TempDir() + "tiled_" + std::to_string(::getpid()) + ".tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("MakeTiledTiff: cannot create " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileSide);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileSide);
    bool ok = true;
    if (deflated > 0) {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        std::vector<uint8_t> samples(deflated);
        uint64_t state = 1;
        for (uint8_t& sample : samples) sample = static_cast<uint8_t>((state = state * 6364136223846793005u + 1442695040888963407u) >> 56);
        std::vector<uint8_t> stream(compressBound(static_cast<uLong>(deflated)));
        uLongf length = static_cast<uLongf>(stream.size());
        ok = compress2(stream.data(), &length, samples.data(), static_cast<uLong>(deflated), 9) == Z_OK &&
             TIFFWriteRawTile(tiff, 0, stream.data(), static_cast<tmsize_t>(length)) > 0;
    } else {
        std::vector<uint8_t> tile(size_t{4} * tileSide * tileSide);
        for (size_t i = 0; i < tile.size(); ++i) tile[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i);
        for (uint32_t y = 0; y < height; y += tileSide)
            for (uint32_t x = 0; x < width; x += tileSide) ok = ok && TIFFWriteTile(tiff, tile.data(), x, y, 0, 0) > 0;
    }
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    std::vector<uint8_t> bytes = testfiles::ReadFileBytes(path);
    std::remove(path.c_str());
    if (!ok) throw std::runtime_error("MakeTiledTiff: libtiff refused the file");
    return bytes;
}

// A tile is never larger than the tile grid over the picture (sides in multiples of 16): a
// 1 x 1 picture in one 16384 x 16384 tile would take 1 GB to read a pixel (libtiff itself
// accepts a tile of 1 GB once its data is a thousandth of that). Tiles that overhang the
// picture as the grid makes them still read.
TEST(ReadTiff, TilesLargerThanThePictureAreRefusedBeforeReading) {
    const std::vector<uint8_t> bomb = MakeTiledTiff(1, 1, 16384, size_t{1100} << 10);
    EXPECT_EQ(ErrorOf(bomb), "TIFF image is not valid (its tiles are larger than the picture)");
    EXPECT_EQ(ErrorOf(MakeTiledTiff(20, 3, 48, 64)), "TIFF image is not valid (its tiles are larger than the picture)");
    for (const uint32_t side : {20u, 32u}) {
        const TBitmap picture = ReadTiff(MakeTiledTiff(side, 17, 16));
        EXPECT_EQ(picture.Width(), static_cast<int>(side));
        EXPECT_EQ(picture.Height(), 17);
        // Tile pixel (1, 0) of the tile at the top left: samples 4..7 of the tile.
        EXPECT_EQ(picture.Pixel(1, 0), (TRGBQuad{6, 5, 4, 255}));
    }
}

}  // namespace
}  // namespace imgrectify
