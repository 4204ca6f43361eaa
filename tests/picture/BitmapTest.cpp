/*
 * Checks how a TBitmap lays out its rows, shares pixels between copies, limits its size and turns
 * stored bits into colours. The tests put raw bytes in through ScanLine and look at them through
 * ConstScanLine or Pixel; the choice matters, because asking for a writable row ends the sharing.
 * That sharing also decides whether BmpWriteBackBytes still offers the compressed file: a copy of
 * pixelsAsRead gets it, a picture written to since does not.
 */
#include <gtest/gtest.h>

#include "ork/Error.h"
#include "picture/Bitmap.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

TEST(TBitmap, RowsArePaddedToFourBytes) {
    struct Case { TPixelFormat format; int width; size_t stride; };
    // A stride is the row's bits rounded up to whole bytes and then to a multiple of four: 161
    // pixels of 24 bits take 483 bytes and give 484, 33 pixels of 1 bit take 5 and give 8.
    const Case cases[] = {
        {TPixelFormat::pf1bit, 1, 4},   {TPixelFormat::pf1bit, 33, 8}, {TPixelFormat::pf4bit, 9, 8},
        {TPixelFormat::pf8bit, 5, 8},   {TPixelFormat::pf16bit, 3, 8}, {TPixelFormat::pf24bit, 1, 4},
        {TPixelFormat::pf24bit, 161, 484}, {TPixelFormat::pf32bit, 3, 12}, {TPixelFormat::pfDevice, 2, 8},
    };
    for (const Case& c : cases) {
        TBitmap b(c.width, 2, c.format);
        EXPECT_EQ(b.Stride(), c.stride) << PixelFormatName(c.format) << " " << c.width;
        EXPECT_EQ(b.ConstScanLine(1) - b.ConstScanLine(0), static_cast<ptrdiff_t>(c.stride));
    }
}

TEST(TBitmap, CopiesSharePixelsUntilOneWrites) {
    TBitmap a(4, 3, TPixelFormat::pf24bit);
    a.ScanLine(1)[0] = 42;
    TBitmap b = a;
    EXPECT_TRUE(b.SharesPixelsWith(a));
    b.ScanLine(1)[0] = 7;
    EXPECT_FALSE(b.SharesPixelsWith(a));
    EXPECT_EQ(a.ConstScanLine(1)[0], 42);
    EXPECT_EQ(b.ConstScanLine(1)[0], 7);
}

TEST(TBitmap, WritingEndsTheWriteBackOfTheCompressedFile) {
    TBitmap a(2, 2, TPixelFormat::pfDevice);
    TPictureMetadata metadata;
    metadata.bmp = TBmpFileInfo{};
    metadata.bmp->compressedFile = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    metadata.bmp->pixelsAsRead = a;
    // Has to be copied before the write below, so that it still shares its pixels with
    // pixelsAsRead afterwards.
    const TBitmap untouched = a;
    ASSERT_NE(BmpWriteBackBytes(untouched, metadata), nullptr);
    a.ScanLine(0)[0] = 1;
    EXPECT_EQ(BmpWriteBackBytes(a, metadata), nullptr);
    EXPECT_NE(BmpWriteBackBytes(untouched, metadata), nullptr);
    // Another picture of the same size and format never takes the file's place.
    EXPECT_EQ(BmpWriteBackBytes(TBitmap(2, 2, TPixelFormat::pfDevice), metadata), nullptr);
}

TEST(TBitmap, RefusesMoreThanTwoToThe28PixelsBeforeAllocating) {
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf1bit);     // 32 MiB at the limit
    EXPECT_NO_THROW(b.SetSize(16384, 16384));  // exactly 2^28
    b.SetSize(0, 0);
    try {
        // 46341 squared is 2147488281, just above the largest signed 32-bit value, so a product
        // kept in 32 bits would turn negative and slip under the limit.
        b.SetSize(46341, 46341);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Picture is too large (46341 x 46341)");
    }
    // The refused call must leave the earlier size of 0 in place.
    EXPECT_EQ(b.Width(), 0);
}

TEST(TBitmap, PixelReadsEveryFormatByItsColour) {
    TBitmap p8(2, 1, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> palette(3);
    palette[2] = {10, 20, 30, 0};
    p8.SetPalette(palette);
    // Three entries were given; the palette is filled up to the 256 that an 8-bit index can reach.
    EXPECT_EQ(p8.Palette().size(), 256u);
    p8.ScanLine(0)[1] = 2;
    EXPECT_EQ(p8.Pixel(1, 0), (TRGBQuad{10, 20, 30, 0}));

    TBitmap p4(3, 1, TPixelFormat::pf4bit);
    p4.SetPalette({{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}});
    p4.ScanLine(0)[0] = 0x12;  // pixel 0 -> 1, pixel 1 -> 2
    EXPECT_EQ(p4.Pixel(0, 0).rgbRed, 1);
    EXPECT_EQ(p4.Pixel(1, 0).rgbRed, 2);

    TBitmap p16(1, 1, TPixelFormat::pf16bit);  // 5-6-5
    p16.ScanLine(0)[0] = 0x1F;                 // blue full
    p16.ScanLine(0)[1] = 0xF8;                 // red full
    EXPECT_EQ(p16.Pixel(0, 0), (TRGBQuad{255, 0, 255, 0}));

    TBitmap p15(1, 1, TPixelFormat::pf15bit);  // 5-5-5
    p15.ScanLine(0)[0] = 0xE0;                 // green 0b00111 of 0b11111
    p15.ScanLine(0)[1] = 0x00;
    EXPECT_EQ(p15.Pixel(0, 0).rgbGreen, 58);   // 7 * 255 / 31, rounded
}

TEST(TBitmap, ConvertsToTwentyFourBitKeepingColours) {
    TBitmap p1(9, 1, TPixelFormat::pf1bit);
    // The leftmost pixel is the top bit of a byte, so pixel 8 opens the second byte.
    p1.ScanLine(0)[1] = 0x80;  // pixel 8 white
    p1.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(p1.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(p1.Pixel(8, 0), (TRGBQuad{255, 255, 255, 0}));
    EXPECT_EQ(p1.Pixel(7, 0), (TRGBQuad{0, 0, 0, 0}));
}

}  // namespace
}  // namespace imgrectify
