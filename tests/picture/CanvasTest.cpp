#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "picture/Canvas.h"

namespace imgrectify {
namespace {

struct TPoint {
    int32_t x, y;
};

void Polyline(TBitmap& picture, const std::vector<TPoint>& corners, TPenMode mode = TPenMode::pmNotXor,
              TColor color = clRed) {
    TCanvas canvas(picture);
    canvas.SetPenColor(color);
    canvas.SetPenMode(mode);
    canvas.MoveTo(corners[0].x, corners[0].y);
    for (size_t i = 1; i < corners.size(); ++i) canvas.LineTo(corners[i].x, corners[i].y);
}

// The closed outline through the corners, as the corner editor draws it.
void Outline(TBitmap& picture, std::vector<TPoint> corners) {
    corners.push_back(corners.front());
    Polyline(picture, corners);
}

std::vector<uint8_t> AllBytes(const TBitmap& picture) {
    return {picture.ConstBits(), picture.ConstBits() + picture.ByteCount()};
}

TBitmap Noise(int width, int height, TPixelFormat format, uint32_t seed) {
    std::mt19937 random(seed);
    TBitmap picture(width, height, format);
    for (uint8_t* p = picture.Bits(), *end = p + picture.ByteCount(); p != end; ++p)
        *p = static_cast<uint8_t>(random());
    if (IsPaletteFormat(format)) {
        std::vector<TRGBQuad> palette(256);
        for (TRGBQuad& c : palette) c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
        picture.SetPalette(palette);
    }
    return picture;
}

struct TFormatCase {
    const char* name;
    TPixelFormat format;
    bool bitFields;
    TColorMasks masks;
};

const TFormatCase kFormats[] = {
    {"pf1bit", TPixelFormat::pf1bit, false, {}},
    {"pf4bit", TPixelFormat::pf4bit, false, {}},
    {"pf8bit", TPixelFormat::pf8bit, false, {}},
    {"pf15bit", TPixelFormat::pf15bit, false, {}},
    {"pf16bit", TPixelFormat::pf16bit, false, {}},
    {"pf16bit blue-green-red masks", TPixelFormat::pf16bit, true, {0x001F, 0x07E0, 0xF800}},
    {"pf24bit", TPixelFormat::pf24bit, false, {}},
    {"pf32bit", TPixelFormat::pf32bit, false, {}},
    {"pf32bit red-green-blue-alpha masks", TPixelFormat::pf32bit, true, {0x0000FF, 0x00FF00, 0xFF0000}},
    {"pfDevice", TPixelFormat::pfDevice, false, {}},
};

TBitmap NoiseOf(const TFormatCase& c, uint32_t seed) {
    TBitmap picture = Noise(13, 9, c.format, seed);
    if (c.bitFields) picture.SetBitFields(c.masks);
    return picture;
}

TEST(TCanvas, NotXorOutlineDrawnTwiceRestoresEveryByte) {
    const std::vector<TPoint> outline = {{2, 1}, {11, 3}, {40, 30}, {-2000000000, 7}};
    for (const TFormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        TBitmap picture = NoiseOf(c, 3);
        const std::vector<uint8_t> before = AllBytes(picture);
        Outline(picture, outline);
        EXPECT_NE(AllBytes(picture), before);
        Outline(picture, outline);
        EXPECT_EQ(AllBytes(picture), before);
    }
}

TEST(TCanvas, NotXorLeavesTheFourthByteOfThirtyTwoBitPixelsAlone) {
    for (TPixelFormat format : {TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        TBitmap picture = Noise(13, 9, format, 5);
        picture.SetAlphaInUse(format == TPixelFormat::pf32bit);
        const std::vector<uint8_t> before = AllBytes(picture);
        Outline(picture, {{0, 0}, {12, 0}, {12, 8}, {0, 8}});
        const std::vector<uint8_t> after = AllBytes(picture);
        for (size_t i = 3; i < before.size(); i += 4) ASSERT_EQ(after[i], before[i]) << i;
        EXPECT_NE(after, before);
    }
}

// Fills a picture of a 15- to 32-bit format with one colour given as red, green, blue levels.
TBitmap Filled(TPixelFormat format, uint8_t level) {
    TBitmap picture(6, 3, format);
    std::memset(picture.Bits(), level, picture.ByteCount());
    if (format == TPixelFormat::pf15bit) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) picture.ScanLine(y)[2 * x + 1] &= 0x7F;
    }
    return picture;
}

TEST(TCanvas, RedPenShowsRedOverWhiteAndCyanOverBlack) {
    for (TPixelFormat format : {TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        SCOPED_TRACE(PixelFormatName(format));
        TBitmap white = Filled(format, 0xFF);
        TBitmap black = Filled(format, 0x00);
        Polyline(white, {{0, 1}, {6, 1}});
        Polyline(black, {{0, 1}, {6, 1}});
        const uint8_t alpha = format == TPixelFormat::pf32bit ? 0xFF : 0;
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(white.Pixel(x, 1), (TRGBQuad{0, 0, 255, alpha})) << x;
            EXPECT_EQ(black.Pixel(x, 1), (TRGBQuad{255, 255, 0, 0})) << x;
        }
        EXPECT_EQ(white.Pixel(0, 0), (TRGBQuad{255, 255, 255, alpha}));
        EXPECT_EQ(black.Pixel(0, 2), (TRGBQuad{0, 0, 0, 0}));
    }
}

TEST(TCanvas, PaletteFormatsUseTheNearestPaletteEntry) {
    TBitmap picture(4, 1, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> palette(256, TRGBQuad{255, 255, 255, 0});
    palette[7] = {10, 10, 240, 0};  // nearly red
    palette[9] = {0, 0, 128, 0};    // dark red
    picture.SetPalette(palette);
    Polyline(picture, {{0, 0}, {2, 0}}, TPenMode::pmCopy);
    EXPECT_EQ(picture.ConstScanLine(0)[0], 7);
    EXPECT_EQ(picture.ConstScanLine(0)[1], 7);
    EXPECT_EQ(picture.ConstScanLine(0)[2], 0);

    // On a black-and-white picture red is nearest black (index 0): NOT-XOR swaps the two.
    TBitmap mono(8, 1, TPixelFormat::pf1bit);
    mono.ScanLine(0)[0] = 0xF0;
    Polyline(mono, {{0, 0}, {8, 0}});
    EXPECT_EQ(mono.ConstScanLine(0)[0], 0x0F);
}

// Each corner of a closed outline is the start of one line and the excluded end of another, so
// it is drawn once: with NOT-XOR over white every outline pixel is red, every other one white.
TEST(TCanvas, ClosedOutlineCoversEachPixelOnce) {
    TBitmap picture(8, 7, TPixelFormat::pf24bit);
    std::memset(picture.Bits(), 0xFF, picture.ByteCount());
    Outline(picture, {{1, 1}, {5, 1}, {5, 4}, {1, 4}});
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool onOutline = (y == 1 || y == 4) ? (x >= 1 && x <= 5) : (y > 1 && y < 4 && (x == 1 || x == 5));
            const TRGBQuad expected = onOutline ? TRGBQuad{0, 0, 255, 0} : TRGBQuad{255, 255, 255, 0};
            EXPECT_EQ(picture.Pixel(x, y), expected) << x << "," << y;
        }
}

// Outlines with corners far outside a small picture change exactly the pixels that the same
// outline changes in the matching window of a picture that holds it whole.
TEST(TCanvas, ClippedOutlineMatchesTheWholeOutlineDrawnOnABigPicture) {
    std::mt19937 random(21);
    std::uniform_int_distribution<int32_t> coordinate(-50, 70);
    const int width = 17, height = 11, shift = 100;
    for (int round = 0; round < 500; ++round) {
        std::vector<TPoint> corners(4), shifted(4);
        for (int k = 0; k < 4; ++k) {
            corners[k] = {coordinate(random), coordinate(random)};
            shifted[k] = {corners[k].x + shift, corners[k].y + shift};
        }
        TBitmap small = Noise(width, height, TPixelFormat::pf24bit, round);
        TBitmap big(300, 300, TPixelFormat::pf24bit);
        for (int y = 0; y < height; ++y)
            std::memcpy(big.ScanLine(y + shift) + 3 * shift, small.ConstScanLine(y), 3 * width);
        Outline(small, corners);
        Outline(big, shifted);
        for (int y = 0; y < height; ++y) {
            ASSERT_EQ(0, std::memcmp(big.ConstScanLine(y + shift) + 3 * shift, small.ConstScanLine(y), 3 * width))
                << "round " << round << " row " << y;
        }
    }
}

TEST(TCanvas, CornerTwoBillionPixelsAwayIsCutAtTheEdge) {
    TBitmap picture(10, 10, TPixelFormat::pf24bit);
    std::memset(picture.Bits(), 0xFF, picture.ByteCount());
    Outline(picture, {{-2000000000, 2}, {5, 2}, {5, 6}, {-2000000000, 6}});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool onOutline = ((y == 2 || y == 6) && x <= 5) || (x == 5 && y > 2 && y < 6);
            EXPECT_EQ(picture.Pixel(x, y).rgbGreen, onOutline ? 0 : 255) << x << "," << y;
        }
}

TEST(TCanvas, EmptyPictureStaysEmpty) {
    TBitmap empty;
    Outline(empty, {{0, 0}, {5, 0}, {5, 5}, {-2000000000, 5}});
    EXPECT_TRUE(empty.Empty());
    TBitmap noRows(4, 0, TPixelFormat::pf24bit);
    Outline(noRows, {{0, 0}, {5, 0}, {5, 5}});
    EXPECT_EQ(noRows.ByteCount(), 0u);
}

TEST(TCanvas, OnlyTheDrawnOnCopyChanges) {
    const TBitmap original = Noise(8, 8, TPixelFormat::pf24bit, 9);
    TBitmap copy = original;
    Polyline(copy, {{-5, -5}, {20, -5}});  // misses the picture
    EXPECT_TRUE(copy.SharesPixelsWith(original));
    const std::vector<uint8_t> before = AllBytes(original);
    Polyline(copy, {{0, 0}, {7, 7}});
    EXPECT_FALSE(copy.SharesPixelsWith(original));
    EXPECT_EQ(AllBytes(original), before);
    EXPECT_NE(AllBytes(copy), before);
}

}  // namespace
}  // namespace imgrectify
