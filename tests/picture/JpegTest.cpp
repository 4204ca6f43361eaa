// JPEG decoder and encoder, on files made by libjpeg itself and read back with it.
#include <jerror.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "LibraryMadeFiles.h"
#include "ork/Error.h"
#include "ork/Format.h"
#include "picture/Codecs.h"

namespace imgrectify {
namespace {

using testfiles::MakeJpeg;
using testfiles::TJpegRecipe;

std::string JpegError(int code) { return FormatText("JPEG error #%d", code); }

std::string ErrorOf(TFileBytes file) {
    try {
        ReadJpeg(file);
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// A smooth colour picture: red grows to the right, green downwards, blue is constant.
TJpegRecipe ColourRecipe(int width, int height) {
    TJpegRecipe recipe{width, height, 3, JCS_RGB, {}, {}, false};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            recipe.samples.push_back(static_cast<uint8_t>(x * 255 / (width - 1)));
            recipe.samples.push_back(static_cast<uint8_t>(y * 255 / (height - 1)));
            recipe.samples.push_back(90);
        }
    return recipe;
}

TJpegRecipe GrayRecipe(int width, int height) {
    TJpegRecipe recipe{width, height, 1, JCS_GRAYSCALE, {}, {}, false};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) recipe.samples.push_back(static_cast<uint8_t>((x + y) * 255 / (width + height - 2)));
    return recipe;
}

TEST(ReadJpeg, ColourFileGivesTwentyFourBitsInBlueGreenRedOrder) {
    const TJpegRecipe recipe = ColourRecipe(40, 30);
    const TBitmap picture = ReadJpeg(MakeJpeg(recipe));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(picture.Width(), 40);
    ASSERT_EQ(picture.Height(), 30);
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 15}}) {
        const uint8_t* source = &recipe.samples[(static_cast<size_t>(y) * 40 + x) * 3];
        const TRGBQuad pixel = picture.Pixel(x, y);
        EXPECT_NEAR(pixel.rgbRed, source[0], 8) << x << "," << y;
        EXPECT_NEAR(pixel.rgbGreen, source[1], 8) << x << "," << y;
        EXPECT_NEAR(pixel.rgbBlue, source[2], 8) << x << "," << y;
    }
}

TEST(ReadJpeg, GrayFileGivesEightBitsWith236GrayLevels) {
    const TJpegRecipe recipe = GrayRecipe(64, 48);
    const TBitmap picture = ReadJpeg(MakeJpeg(recipe));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf8bit);
    const std::vector<TRGBQuad>& palette = picture.Palette();
    ASSERT_EQ(palette.size(), 256u);
    // Evenly spaced levels from black to white, as libjpeg's one-pass quantiser makes them.
    for (int i = 0; i < 236; ++i) {
        const auto level = static_cast<uint8_t>((i * 255 + 117) / 235);
        EXPECT_EQ(palette[i], (TRGBQuad{level, level, level, 0})) << i;
    }
    for (int i = 236; i < 256; ++i) EXPECT_EQ(palette[i], TRGBQuad{}) << i;
    int largestIndex = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            largestIndex = std::max<int>(largestIndex, picture.ConstScanLine(y)[x]);
            EXPECT_NEAR(picture.Pixel(x, y).rgbRed, recipe.samples[static_cast<size_t>(y) * 64 + x], 8);
        }
    EXPECT_LT(largestIndex, 236);
}

TEST(ReadJpeg, CmykFileWithAdobeMarkerGivesColour) {
    // Adobe files store the inks inverted: 255 is no ink. Cyan ink only: the picture is cyan.
    TJpegRecipe recipe{16, 16, 4, JCS_CMYK, {}, {}, true};
    for (int i = 0; i < 16 * 16; ++i) recipe.samples.insert(recipe.samples.end(), {0, 255, 255, 255});
    const TBitmap picture = ReadJpeg(MakeJpeg(recipe));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    const TRGBQuad pixel = picture.Pixel(8, 8);
    EXPECT_LE(pixel.rgbRed, 8);
    EXPECT_GE(pixel.rgbGreen, 247);
    EXPECT_GE(pixel.rgbBlue, 247);
}

size_t ScanStart(const std::vector<uint8_t>& file) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) return i;
    return file.size();
}

TEST(ReadJpeg, FileCutShortOpensWithWhatItHas) {
    const TJpegRecipe recipe = ColourRecipe(64, 128);
    std::vector<uint8_t> file = MakeJpeg(recipe);
    file.resize(ScanStart(file) + (file.size() - ScanStart(file)) / 2);
    const TBitmap picture = ReadJpeg(file);
    ASSERT_EQ(picture.Width(), 64);
    ASSERT_EQ(picture.Height(), 128);
    // The rows before the cut are decoded; the decoder fills the rest in.
    EXPECT_NEAR(picture.Pixel(40, 2).rgbRed, recipe.samples[(2 * 64 + 40) * 3], 8);
    EXPECT_NEAR(picture.Pixel(40, 2).rgbGreen, recipe.samples[(2 * 64 + 40) * 3 + 1], 8);
}

TEST(ReadJpeg, HeaderFaultsGiveLibjpegsMessageCode) {
    const std::vector<uint8_t> good = MakeJpeg(ColourRecipe(8, 8));
    std::vector<uint8_t> notJpeg = good;
    notJpeg[0] = 'P';
    std::vector<uint8_t> zeroHeight = good;
    // The SOF0 segment: FF C0, length, precision, height (2 bytes), width (2 bytes).
    for (size_t i = 2; i + 9 < zeroHeight.size(); ++i)
        if (zeroHeight[i] == 0xFF && zeroHeight[i + 1] == 0xC0) {
            zeroHeight[i + 5] = 0;
            zeroHeight[i + 6] = 0;
            break;
        }
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 2);
    struct Case { const char* what; std::vector<uint8_t> file; int code; };
    const Case cases[] = {
        {"empty file", {}, JERR_INPUT_EMPTY},
        {"no SOI marker", notJpeg, JERR_NO_SOI},
        {"image of height 0", zeroHeight, JERR_EMPTY_IMAGE},
        {"nothing after SOI", headerOnly, JERR_NO_IMAGE},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.file), JpegError(c.code)) << c.what;
}

TEST(ReadJpeg, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    std::vector<uint8_t> file = MakeJpeg(ColourRecipe(8, 8));
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // Height and width 65000 each: within libjpeg's 65500, far beyond 2^28 pixels.
            file[i + 5] = file[i + 7] = 0xFD;
            file[i + 6] = file[i + 8] = 0xE8;
            break;
        }
    EXPECT_EQ(ErrorOf(file), "Picture is too large (65000 x 65000)");
}

// A progressive gray file with the given number of scans: DC in 11 scans of successive
// approximation, every AC coefficient in its own scan, `refined` of them in a second one.
std::vector<jpeg_scan_info> ScanScript(int scans) {
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 10});
    for (int al = 9; al >= 0; --al) script.push_back({1, {0}, 0, 0, al + 1, al});
    const int refined = scans - 11 - 63;
    for (int k = 1; k <= 63; ++k) script.push_back({1, {0}, k, k, 0, k <= refined ? 1 : 0});
    for (int k = 1; k <= refined; ++k) script.push_back({1, {0}, k, k, 1, 0});
    return script;
}

TEST(ReadJpeg, ProgressiveFileOpensUpTo100ScansAndStopsBeyond) {
    TJpegRecipe recipe = GrayRecipe(16, 16);
    recipe.scans = ScanScript(100);
    ASSERT_EQ(recipe.scans.size(), 100u);
    EXPECT_EQ(ReadJpeg(MakeJpeg(recipe)).PixelFormat(), TPixelFormat::pf8bit);
    recipe.scans = ScanScript(101);
    EXPECT_EQ(ErrorOf(MakeJpeg(recipe)), JpegError(JERR_BAD_PROGRESSION));
}

// The scans of a file, each as its SOS segment (marker to the end of its header).
std::vector<std::vector<uint8_t>> ScanHeaders(const std::vector<uint8_t>& file) {
    std::vector<std::vector<uint8_t>> headers;
    for (size_t i = 2; i + 4 < file.size(); ++i) {
        if (file[i] != 0xFF || file[i + 1] != 0xDA) continue;
        const size_t length = (size_t{file[i + 2]} << 8) | file[i + 3];
        headers.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(i),
                             file.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
    }
    return headers;
}

// file with `count` more scans before its EOI, each a copy of its last scan's header with no
// data after it: a pass over the whole picture each, for a few bytes.
std::vector<uint8_t> WithEmptyScans(std::vector<uint8_t> file, int count) {
    const std::vector<uint8_t> header = ScanHeaders(file).back();
    std::vector<uint8_t> empties;
    for (int i = 0; i < count; ++i) empties.insert(empties.end(), header.begin(), header.end());
    file.insert(file.end() - 2, empties.begin(), empties.end());
    return file;
}

// file with the width and height its frame header declares changed.
std::vector<uint8_t> DeclaringSize(std::vector<uint8_t> file, int width, int height) {
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            return file;
        }
    throw std::runtime_error("DeclaringSize: no frame header");
}

// Progressive CMYK: the DC of all four inks in one scan, then each ink's AC in its own.
TJpegRecipe ProgressiveCmykRecipe(int width, int height) {
    TJpegRecipe recipe{width, height, 4, JCS_CMYK, {}, {}, true};
    for (int i = 0; i < width * height * 4; ++i) recipe.samples.push_back(static_cast<uint8_t>(i * 37));
    recipe.scans.push_back({4, {0, 1, 2, 3}, 0, 0, 0, 0});
    for (int c = 0; c < 4; ++c) recipe.scans.push_back({1, {c}, 1, 63, 0, 0});
    return recipe;
}

// Scans that carry nothing are not decoded: the file opens as what its data holds, without a
// pass over the picture per empty scan (and without counting them against the scan limit).
TEST(ReadJpeg, ScansWithoutDataAreNotDecoded) {
    const std::vector<uint8_t> file = MakeJpeg(ProgressiveCmykRecipe(16, 16));
    const TBitmap plain = ReadJpeg(file);
    const TBitmap padded = ReadJpeg(WithEmptyScans(file, 120));
    ASSERT_EQ(padded.Width(), 16);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(std::memcmp(padded.ConstScanLine(y), plain.ConstScanLine(y), 48), 0) << "row " << y;
}

// A few kilobytes declaring a 16384 x 16384 progressive CMYK picture would take 2 GB of
// coefficients (and 768 MB of picture) to give a gray picture; data can fill only what it has
// bits for. A complete file of a flat picture, the least data per block there is, opens.
TEST(ReadJpeg, CoefficientBufferIsBoundByWhatTheDataCanFill) {
    const std::vector<uint8_t> bomb = WithEmptyScans(DeclaringSize(MakeJpeg(ProgressiveCmykRecipe(16, 16)), 16384, 16384), 90);
    ASSERT_LT(bomb.size(), 8000u);
    EXPECT_EQ(ErrorOf(bomb), JpegError(JERR_NO_BACKING_STORE));

    // 5800 x 5800 gray: 525,625 blocks, 67 MB of coefficients, above what any file may use.
    TJpegRecipe flat{5800, 5800, 1, JCS_GRAYSCALE, std::vector<uint8_t>(5800 * 5800, 77), {}, false};
    flat.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    const TBitmap picture = ReadJpeg(MakeJpeg(flat));
    EXPECT_EQ(picture.Width(), 5800);
    EXPECT_NEAR(picture.Pixel(5799, 5799).rgbGreen, 77, 1);
}

// ---- encoder ----

struct TJpegMarkers {
    std::vector<uint8_t> frameTypes;  // second bytes of SOFn markers
    int components = 0;
    std::vector<std::vector<uint8_t>> quantTables;  // in the file's zig-zag order, by table id
};

TJpegMarkers MarkersOf(const std::vector<uint8_t>& file) {
    TJpegMarkers markers;
    markers.quantTables.resize(4);
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const uint8_t marker = file[at + 1];
        const size_t length = (size_t{file[at + 2]} << 8) | file[at + 3];
        const uint8_t* body = &file[at + 4];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            markers.frameTypes.push_back(marker);
            markers.components = body[5];
        }
        if (marker == 0xDB) {
            for (size_t p = 0; p + 65 <= length - 2; p += 65) {
                EXPECT_EQ(body[p] >> 4, 0) << "8-bit table precision";
                markers.quantTables[body[p] & 3].assign(body + p + 1, body + p + 65);
            }
        }
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return markers;
}

// The example tables of the JPEG standard (Annex K) in natural order, and the zig-zag order.
constexpr uint8_t kLuminance[64] = {
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
    14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr uint8_t kZigZagToNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quality 90 scales the example tables by 20 % (libjpeg: 200 - 2 x quality), rounded, 1..255.
std::vector<uint8_t> QualityNinetyTable(const uint8_t (&natural)[64]) {
    std::vector<uint8_t> zigZag(64);
    for (int i = 0; i < 64; ++i) {
        const int value = (natural[kZigZagToNatural[i]] * 20 + 50) / 100;
        zigZag[i] = static_cast<uint8_t>(std::clamp(value, 1, 255));
    }
    return zigZag;
}

TBitmap ColourPicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.ScanLine(y) + 3 * x;
            p[0] = static_cast<uint8_t>(200 - x);  // blue
            p[1] = static_cast<uint8_t>(3 * y);    // green
            p[2] = static_cast<uint8_t>(4 * x);    // red
        }
    return picture;
}

TEST(WriteJpeg, BaselineColourFileOfQualityNinety) {
    const std::vector<uint8_t> file = WriteJpeg(ColourPicture(37, 21));
    const TJpegMarkers markers = MarkersOf(file);
    EXPECT_EQ(markers.frameTypes, std::vector<uint8_t>{0xC0});
    EXPECT_EQ(markers.components, 3);
    EXPECT_EQ(markers.quantTables[0], QualityNinetyTable(kLuminance));
    EXPECT_EQ(markers.quantTables[1], QualityNinetyTable(kChrominance));
    const testfiles::TDecodedJpeg decoded = testfiles::DecodeJpeg(file);
    EXPECT_FALSE(decoded.progressive);
    EXPECT_EQ(decoded.components, 3);
    EXPECT_EQ(decoded.width, 37);
    EXPECT_EQ(decoded.height, 21);
}

TEST(WriteJpeg, SamplesGoInAsRedGreenBlue) {
    const TBitmap picture = ColourPicture(40, 40);
    const testfiles::TDecodedJpeg decoded = testfiles::DecodeJpeg(WriteJpeg(picture));
    for (const auto& [x, y] : {std::pair{4, 4}, {30, 10}, {20, 35}}) {
        const uint8_t* rgb = &decoded.samples[(static_cast<size_t>(y) * 40 + x) * 3];
        const TRGBQuad held = picture.Pixel(x, y);
        EXPECT_NEAR(rgb[0], held.rgbRed, 6);
        EXPECT_NEAR(rgb[1], held.rgbGreen, 6);
        EXPECT_NEAR(rgb[2], held.rgbBlue, 6);
    }
}

TEST(WriteJpeg, OtherFormatsAreWrittenAsColour) {
    TBitmap gray(16, 16, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> palette(256);
    palette[7] = {30, 60, 220, 0};
    gray.SetPalette(palette);
    for (int y = 0; y < 16; ++y) std::fill_n(gray.ScanLine(y), 16, 7);
    // A 32-bit picture with alpha is written with its colours as held, that is over black.
    TBitmap alpha(16, 16, TPixelFormat::pf32bit);
    alpha.SetAlphaInUse(true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = alpha.ScanLine(y) + 4 * x;
            p[0] = 10, p[1] = 100, p[2] = 50, p[3] = 128;
        }
    struct Case { const char* what; const TBitmap& picture; int red, green, blue; };
    const Case cases[] = {{"palette", gray, 220, 60, 30}, {"alpha", alpha, 50, 100, 10}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = WriteJpeg(c.picture);
        EXPECT_EQ(MarkersOf(file).components, 3) << c.what;
        const testfiles::TDecodedJpeg decoded = testfiles::DecodeJpeg(file);
        ASSERT_EQ(decoded.components, 3) << c.what;
        EXPECT_NEAR(decoded.samples[0], c.red, 4) << c.what;
        EXPECT_NEAR(decoded.samples[1], c.green, 4) << c.what;
        EXPECT_NEAR(decoded.samples[2], c.blue, 4) << c.what;
    }
}

TEST(WriteJpeg, EmptyPictureGivesNoBytes) {
    EXPECT_TRUE(WriteJpeg(TBitmap(0, 5, TPixelFormat::pf24bit)).empty());
}

TEST(WriteJpeg, ReadsBackThroughOurDecoder) {
    const TBitmap picture = ColourPicture(33, 17);
    const TBitmap back = ReadJpeg(WriteJpeg(picture));
    ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_NEAR(back.Pixel(16, 8).rgbRed, picture.Pixel(16, 8).rgbRed, 6);
    EXPECT_NEAR(back.Pixel(16, 8).rgbGreen, picture.Pixel(16, 8).rgbGreen, 6);
}

}  // namespace
}  // namespace imgrectify
