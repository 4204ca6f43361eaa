/*
 * Checks the bytes WriteBmp produces, in two ways: by reading header fields at fixed offsets, and
 * by passing the file through ReadBmp and comparing pictures. The metadata filled in by ReadBmp
 * links the two directions. With it a picture goes back to the header kind, row order and
 * resolution it came with, or to its compressed file as long as its pixels are unchanged. Without
 * it the writer uses a 40-byte header and stores the bottom row first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BmpBytes.h"
#include "picture/Canvas.h"
#include "picture/Codecs.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

using testing::BmpBytes;
using testing::ReadLe;
using testing::Rgb;
using testing::TBmpLayout;

// Every byte of the picture's rows gets a value that depends on its place.
TBitmap Patterned(int width, int height, TPixelFormat format) {
    TBitmap picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        // Runs over the whole stride, so padding bytes get values too and a writer that leaves
        // them out or clears them is noticed. Row 1, byte 2 holds 31 + 14 + 1 = 46; larger sums
        // wrap at 256.
        for (size_t i = 0; i < picture.Stride(); ++i) row[i] = static_cast<uint8_t>(y * 31 + i * 7 + 1);
    }
    return picture;
}

// Format and size are fatal checks because the row comparison needs rows of equal number and
// length. A fatal failure leaves just this helper, and the calling test goes on. Padding bytes are
// compared as well.
void ExpectSamePicture(const TBitmap& a, const TBitmap& b) {
    ASSERT_EQ(a.PixelFormat(), b.PixelFormat());
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Palette(), b.Palette());
    EXPECT_EQ(a.Masks(), b.Masks());
    EXPECT_EQ(a.HasBitFields(), b.HasBitFields());
    for (int y = 0; y < a.Height(); ++y) {
        EXPECT_EQ(0, std::memcmp(a.ConstScanLine(y), b.ConstScanLine(y), a.Stride())) << "row " << y;
    }
}

TEST(WriteBmp, TwentyFourBitFileHasTheFixedLayout) {
    // These widths go through every amount of padding: 1, 2, 3, 0 and again 1 byte.
    for (int width : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(width);
        const int height = 3;
        const TBitmap picture = Patterned(width, height, TPixelFormat::pf24bit);
        const std::vector<uint8_t> file = WriteBmp(picture);
        // Rounds up to a multiple of four by integer division: width 3 has 9 bytes, 12 / 4 * 4 =
        // 12; width 4 has 12 bytes, 15 / 4 * 4 = 12.
        const size_t rowBytes = (3 * width + 3) / 4 * 4;
        ASSERT_EQ(file.size(), 54 + height * rowBytes);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(ReadLe(file, 2, 4), file.size());
        EXPECT_EQ(ReadLe(file, 6, 4), 0u);
        EXPECT_EQ(ReadLe(file, 10, 4), 54u);
        EXPECT_EQ(ReadLe(file, 14, 4), 40u);
        EXPECT_EQ(ReadLe(file, 18, 4), static_cast<uint32_t>(width));
        EXPECT_EQ(ReadLe(file, 22, 4), static_cast<uint32_t>(height));  // positive: bottom row first
        EXPECT_EQ(ReadLe(file, 26, 2), 1u);
        EXPECT_EQ(ReadLe(file, 28, 2), 24u);
        EXPECT_EQ(ReadLe(file, 30, 4), 0u);
        EXPECT_EQ(ReadLe(file, 34, 4), height * rowBytes);
        EXPECT_EQ(ReadLe(file, 46, 4), 0u);
        EXPECT_EQ(0, std::memcmp(file.data() + 54, picture.ConstScanLine(height - 1), rowBytes));
        // With three rows stored from the bottom up, the top row comes after two others.
        EXPECT_EQ(0, std::memcmp(file.data() + 54 + 2 * rowBytes, picture.ConstScanLine(0), rowBytes));
    }
}

// What a format must look like in the file. The pixel offset is 54 plus either the colour table at
// 4 bytes an entry or 12 bytes for three masks; compression is 3 when masks are stored and 0
// otherwise.
struct TLayoutCase {
    TPixelFormat format;
    bool bitFields;
    uint32_t pixelOffset;
    uint32_t compression;
};

TEST(WriteBmp, ColourTableAndMasksPerPixelFormat) {
    // The 5-5-5 layout is what 16 bits mean without masks, so pf15bit stores them only on request.
    // pf16bit is 5-6-5 and has to store them even when no bit fields were set.
    const TLayoutCase cases[] = {
        {TPixelFormat::pf1bit, false, 54 + 2 * 4, 0},   {TPixelFormat::pf4bit, false, 54 + 16 * 4, 0},
        {TPixelFormat::pf8bit, false, 54 + 256 * 4, 0}, {TPixelFormat::pf15bit, false, 54, 0},
        {TPixelFormat::pf15bit, true, 54 + 12, 3},      {TPixelFormat::pf16bit, false, 54 + 12, 3},
        {TPixelFormat::pf32bit, false, 54, 0},          {TPixelFormat::pf32bit, true, 54 + 12, 3},
        {TPixelFormat::pfDevice, false, 54, 0},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(std::string(PixelFormatName(c.format)) + (c.bitFields ? " with bit fields" : ""));
        TBitmap picture = Patterned(3, 2, c.format);
        // Two colours are given, yet the 4-bit and 8-bit files must hold complete tables of 16 and
        // 256 entries.
        if (IsPaletteFormat(c.format)) picture.SetPalette({Rgb(1, 2, 3), Rgb(4, 5, 6)});
        // Hands the picture the masks it already has, so the layout of its pixels stays the same
        // and only the request to store masks is new.
        if (c.bitFields) picture.SetBitFields(picture.Masks());
        const std::vector<uint8_t> file = WriteBmp(picture);
        ASSERT_EQ(file.size(), c.pixelOffset + picture.ByteCount());
        EXPECT_EQ(ReadLe(file, 10, 4), c.pixelOffset);
        EXPECT_EQ(ReadLe(file, 28, 2), static_cast<uint32_t>(BitsPerPixel(c.format)));
        EXPECT_EQ(ReadLe(file, 30, 4), c.compression);
        if (c.compression == 3) {
            EXPECT_EQ(ReadLe(file, 54, 4), picture.Masks().red);
            EXPECT_EQ(ReadLe(file, 58, 4), picture.Masks().green);
            EXPECT_EQ(ReadLe(file, 62, 4), picture.Masks().blue);
        }
        if (IsPaletteFormat(c.format)) {
            EXPECT_EQ(ReadLe(file, 54, 4), 0x00010203u);  // blue, green, red, 0
            EXPECT_EQ(ReadLe(file, 58, 4), 0x00040506u);
        }
    }
}

TEST(WriteBmp, EveryFormatReadsBackAsWritten) {
    // pfDevice is left out because it is written as plain 32-bit pixels, which read back as
    // pf32bit.
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit,
                                TPixelFormat::pf32bit}) {
        SCOPED_TRACE(PixelFormatName(format));
        TBitmap picture = Patterned(7, 5, format);
        if (IsPaletteFormat(format)) {
            // Used for the 1-bit and 4-bit formats too. The comparison with the picture read back,
            // whose palette has 2 or 16 entries, holds only if SetPalette cuts the list to the
            // format's size.
            std::vector<TRGBQuad> palette(256);
            for (int i = 0; i < 256; ++i) palette[i] = Rgb(i, 255 - i, i / 2);
            picture.SetPalette(palette);
        }
        // A pf16bit file carries masks in any case, so the picture read from it reports bit
        // fields. Setting them here makes the two pictures agree on that flag.
        if (format == TPixelFormat::pf16bit) picture.SetBitFields({0xF800, 0x07E0, 0x001F});
        const std::vector<uint8_t> file = WriteBmp(picture);
        const TBitmap back = ReadBmp(file);
        ExpectSamePicture(back, picture);
        EXPECT_EQ(WriteBmp(back), file);
    }
}

TEST(WriteBmp, PictureReadWithCoreHeaderOrTopDownIsWrittenTheSameWay) {
    TBmpLayout core;
    core.headerSize = 12;
    core.width = 3;
    core.height = 2;
    core.bits = 8;
    core.table.assign(256, Rgb(0, 0, 0));
    core.table[1] = Rgb(10, 20, 30);
    // Two rows of three indices, each with one padding byte.
    core.pixels = {1, 0, 1, 0, 0, 1, 0, 0};

    TBmpLayout topDown;
    topDown.width = 1;
    topDown.height = -2;
    topDown.bits = 24;
    topDown.xPelsPerMeter = 2835;
    topDown.yPelsPerMeter = 2834;
    // The two rows of 4 bytes. The writer fills this field in, so leaving it at 0 would make the
    // files differ.
    topDown.imageSize = 8;
    topDown.pixels = {1, 2, 3, 0, 4, 5, 6, 0};

    for (const TBmpLayout& layout : {core, topDown}) {
        const std::vector<uint8_t> file = BmpBytes(layout);
        TPictureMetadata metadata;
        const TBitmap picture = ReadBmp(file, metadata);
        EXPECT_EQ(WriteBmp(picture, metadata), file);
    }
}

TEST(WriteBmp, ColoursHeldMultipliedByAlphaAreWrittenStraight) {
    TBitmap picture(3, 1, TPixelFormat::pf32bit);
    picture.SetAlphaInUse(true);
    // Each colour was scaled by alpha / 255, and writing undoes it with rounding: 50 * 255 / 128
    // gives 100 and 100 * 255 / 128 gives 199. With alpha 0 the colour cannot be recovered and
    // becomes 0; with 255 it stays as it is.
    const uint8_t held[12] = {50, 100, 128, 128, 7, 7, 7, 0, 10, 20, 30, 255};
    std::memcpy(picture.ScanLine(0), held, sizeof held);
    // Taken after the bytes are in place, because ScanLine would end the sharing. If it still
    // shares at the end, the writer did its conversion outside the picture's own pixels.
    const TBitmap before = picture;

    const std::vector<uint8_t> file = WriteBmp(picture);
    ASSERT_EQ(file.size(), 54u + 12u);
    const uint8_t straight[12] = {100, 199, 255, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    EXPECT_EQ(0, std::memcmp(file.data() + 54, straight, sizeof straight));
    EXPECT_EQ(0, std::memcmp(picture.ConstScanLine(0), held, sizeof held));
    EXPECT_TRUE(picture.SharesPixelsWith(before));
}

TEST(WriteBmp, EmptyPictureGivesNoBytes) {
    EXPECT_TRUE(WriteBmp(TBitmap()).empty());
    // One side of 0 is enough to make a picture empty, even with a height of 5.
    EXPECT_TRUE(WriteBmp(TBitmap(0, 5, TPixelFormat::pf24bit)).empty());
}

// RLE8, 4 x 2, bottom row red, top row blue-green: decoded to pfDevice.
std::vector<uint8_t> RunLengthFile() {
    TBmpLayout l;
    l.width = 4;
    l.height = 2;
    l.bits = 8;
    l.compression = 1;
    l.colorsUsed = 3;
    // Index 0 is red here, so the run 4, 0 fills the bottom row with red; the runs 2, 1 and 2, 2
    // give two blue and two green pixels above it.
    l.table = {Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 255, 0)};
    l.pixels = {4, 0, 0, 0, 2, 1, 2, 2, 0, 1};
    return BmpBytes(l);
}

TEST(WriteBmp, UnchangedCompressedPictureIsWrittenBackByteForByte) {
    const std::vector<uint8_t> file = RunLengthFile();
    TPictureMetadata metadata;
    const TBitmap picture = ReadBmp(file, metadata);
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pfDevice);
    EXPECT_EQ(WriteBmp(picture, metadata), file);

    // A copy drawn on is written as plain 32-bit pixels; the original still writes its file.
    TBitmap copy = picture;
    TCanvas canvas(copy);
    // This mode stores the inverse of pen XOR pixel, so a channel where the pen is 0 is inverted
    // and one where it is 255 stays.
    canvas.SetPenMode(TPenMode::pmNotXor);
    canvas.SetPenColor(clRed);
    canvas.MoveTo(0, 0);
    canvas.LineTo(2, 0);
    // The same metadata is passed as before; the copy's pixels differ from those read, so the
    // writer must not use the kept file.
    const std::vector<uint8_t> changed = WriteBmp(copy, metadata);
    ASSERT_EQ(changed.size(), 54u + 4 * 4 * 2);
    EXPECT_EQ(ReadLe(changed, 28, 2), 32u);
    EXPECT_EQ(ReadLe(changed, 30, 4), 0u);
    const TBitmap back = ReadBmp(changed);
    EXPECT_EQ(back.Pixel(0, 0), Rgb(0, 255, 0));  // blue under the red pen: green and blue inverted
    // The line stops short of its end point, so this pixel keeps its green; drawn over, it would
    // have turned blue.
    EXPECT_EQ(back.Pixel(2, 0), Rgb(0, 255, 0));
    EXPECT_EQ(back.Pixel(3, 1), Rgb(255, 0, 0));
    EXPECT_EQ(WriteBmp(picture, metadata), file);
}

}  // namespace
}  // namespace imgrectify
