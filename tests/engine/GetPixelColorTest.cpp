#include <gtest/gtest.h>

#include <climits>

#include "support/ReferenceResample.h"
#include "picture/Bitmap.h"

namespace imgrectify {
namespace {

TEST(GetPixelColor, OneBitPixelsSitMostSignificantBitFirst) {
    TBitmap source(16, 2, TPixelFormat::pf1bit);  // palette black, white
    source.ScanLine(0)[0] = 0x80;                 // pixel 0
    source.ScanLine(0)[1] = 0x40;                 // pixel 9
    EXPECT_EQ(GetPixelColor(source, 0, 0), kWhite);
    EXPECT_EQ(GetPixelColor(source, 1, 0), kBlack);
    EXPECT_EQ(GetPixelColor(source, 8, 0), kBlack);
    EXPECT_EQ(GetPixelColor(source, 9, 0), kWhite);
    EXPECT_EQ(GetPixelColor(source, 9, 1), kBlack);
}

TEST(GetPixelColor, EveryFormatReadsItsRealColourPackedRedLow) {
    // Blue 0x11, green 0x22, red 0x33 packs as 0x112233.
    const TColor expected = 0x112233;

    TBitmap p24(2, 1, TPixelFormat::pf24bit);
    uint8_t* r24 = p24.ScanLine(0);
    r24[3] = 0x11, r24[4] = 0x22, r24[5] = 0x33;
    EXPECT_EQ(GetPixelColor(p24, 1, 0), expected);

    for (TPixelFormat f : {TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        TBitmap p32(2, 1, f);
        uint8_t* r = p32.ScanLine(0);
        r[4] = 0x11, r[5] = 0x22, r[6] = 0x33, r[7] = 0x80;  // the fourth byte is not colour
        EXPECT_EQ(GetPixelColor(p32, 1, 0), expected) << PixelFormatName(f);
    }

    TBitmap p8(1, 1, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> palette(200);
    palette[199] = {0x11, 0x22, 0x33, 0};
    p8.SetPalette(palette);
    p8.ScanLine(0)[0] = 199;
    EXPECT_EQ(GetPixelColor(p8, 0, 0), expected);

    TBitmap p1(1, 1, TPixelFormat::pf1bit);
    p1.SetPalette({{0x11, 0x22, 0x33, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(GetPixelColor(p1, 0, 0), expected);  // index 0 through a non-standard palette

    TBitmap p16(1, 1, TPixelFormat::pf16bit);
    p16.ScanLine(0)[0] = 0xE0;  // green 0b000111 of 6 bits, red and blue 0
    p16.ScanLine(0)[1] = 0x00;
    EXPECT_EQ(GetPixelColor(p16, 0, 0), TColor{28} << 8);  // 7 * 255 / 63, rounded
}

TEST(GetPixelColor, OutsideThePictureIsWhite) {
    const TBitmap black(3, 2, TPixelFormat::pf24bit);
    const int positions[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MIN}, {INT_MAX, 1}};
    for (const auto& p : positions) EXPECT_EQ(GetPixelColor(black, p[0], p[1]), kWhite);
    EXPECT_EQ(GetPixelColor(black, 2, 1), kBlack);
    EXPECT_EQ(GetPixelColor(TBitmap(), 0, 0), kWhite);
}

}  // namespace
}  // namespace imgrectify
