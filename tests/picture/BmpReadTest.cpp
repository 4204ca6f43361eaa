/*
 * Feeds ReadBmp files built in memory by BmpBytes and checks the picture, the metadata or the
 * error message that comes back. Good files come from a table with one row per header kind, pixel
 * format and compression, and from separate tests for run-length streams and embedded JPEG or PNG
 * data. Damaged files mostly start from a small valid file with one field patched, so that the
 * change under test is what makes the reader refuse. Pictures decoded from compressed data are
 * also checked against BmpWriteBackBytes or WriteBmp, which must return the original file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "BmpBytes.h"
#include "ork/Error.h"
#include "picture/Codecs.h"
#include "support/ErrorOf.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

using testing::BmpBytes;
using testing::PutLe;
using testing::Rgb;
using testing::TBmpLayout;

// The run-length tests refer to these by index: 0 black, 1 red, 2 green, 3 blue. Index 4 is the
// first one outside the table, which a damaged case relies on.
const std::vector<TRGBQuad> kTable = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
const char* const kNotValid = "Bitmap image is not valid";

// Two rows of two pixels, stored bottom row first unless the height is negative; the probe is
// always the right pixel of the top row, so the row order is checked by every case.
struct TKindCase {
    // Shown through SCOPED_TRACE, so a failure inside the loop names its row.
    const char* name;
    TBmpLayout layout;
    TPixelFormat format;
    // Compared as a whole TRGBQuad, including the fourth byte; Rgb sets that byte to 0.
    TRGBQuad probe;
};

// Width is fixed at 2 here, and tests that need another width set it on the result. No row padding
// is added: the caller passes the pixel bytes with padding included, for example 8 bytes for a
// 24-bit row of two pixels.
TBmpLayout Layout(uint32_t headerSize, int32_t height, uint16_t bits, uint32_t compression,
                  std::vector<uint8_t> pixels) {
    TBmpLayout l;
    l.headerSize = headerSize;
    l.width = 2;
    l.height = height;
    l.bits = bits;
    l.compression = compression;
    l.pixels = std::move(pixels);
    return l;
}

// The count in the header is passed apart from the table, so a case can claim more colours than it
// stores. BmpBytes writes both as given and does not compare them.
TBmpLayout WithTable(TBmpLayout l, std::vector<TRGBQuad> table, uint32_t colorsUsed) {
    l.table = std::move(table);
    l.colorsUsed = colorsUsed;
    return l;
}

// Only stores the masks; the header size decides where they land. After a 40-byte header they
// follow as extra bytes, while a longer header holds them inside itself, starting 40 bytes from
// its beginning.
TBmpLayout WithMasks(TBmpLayout l, std::vector<uint32_t> masks) {
    l.masks = std::move(masks);
    return l;
}

// The core header has no field for the number of colours, so an 8-bit file has to carry all 256
// entries. Entry 3 is the one the probe pixel uses; the others stay black.
std::vector<TRGBQuad> CoreTable() {
    std::vector<TRGBQuad> table(256);
    table[3] = Rgb(1, 2, 3);
    return table;
}

std::vector<TKindCase> KindCases() {
    // A blank row of two pixels in the file's padded size: 4 bytes up to 16 bits per pixel, 8
    // bytes for 24 and 32 bits.
    const std::vector<uint8_t> zeroRow4(4, 0), zeroRow8(8, 0);
    // Joins two rows in the order they are stored. The blank row goes first in bottom-up files and
    // last in the top-down one, so reading the rows in the wrong order would probe a blank pixel.
    auto rows = [](std::vector<uint8_t> first, std::vector<uint8_t> second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // The probe is the second pixel of its row. In the 1-bit case 0x40 is binary 01000000, so
    // pixel 0 has index 0 and pixel 1 has index 1. In the 4-bit case it is the low half of 0x02,
    // index 2, green. The 16-bit value 0x00, 0x7C is 0x7C00 in little-endian order, full red in
    // 5-5-5. The RLE4 top row 2, 0x32 gives indices 3 and 2, so its probe is green as well.
    return {
        {"1-bit", WithTable(Layout(40, 2, 1, 0, rows(zeroRow4, {0x40, 0, 0, 0})), {Rgb(0, 0, 0), Rgb(10, 20, 30)}, 2),
         TPixelFormat::pf1bit, Rgb(10, 20, 30)},
        {"4-bit, 3 colours", WithTable(Layout(40, 2, 4, 0, rows(zeroRow4, {0x02, 0, 0, 0})), {kTable.begin(), kTable.begin() + 3}, 3),
         TPixelFormat::pf4bit, Rgb(0, 255, 0)},
        {"8-bit, 4 colours", WithTable(Layout(40, 2, 8, 0, rows(zeroRow4, {0, 3, 0, 0})), kTable, 4),
         TPixelFormat::pf8bit, Rgb(0, 0, 255)},
        {"16-bit without masks", Layout(40, 2, 16, 0, rows(zeroRow4, {0, 0, 0x00, 0x7C})),
         TPixelFormat::pf15bit, Rgb(255, 0, 0)},
        {"16-bit 5-6-5 masks", WithMasks(Layout(40, 2, 16, 3, rows(zeroRow4, {0, 0, 0xE0, 0x07})), {0xF800, 0x07E0, 0x001F}),
         TPixelFormat::pf16bit, Rgb(0, 255, 0)},
        {"16-bit 5-5-5 masks", WithMasks(Layout(40, 2, 16, 3, rows(zeroRow4, {0, 0, 0x1F, 0x00})), {0x7C00, 0x03E0, 0x001F}),
         TPixelFormat::pf15bit, Rgb(0, 0, 255)},
        {"24-bit", Layout(40, 2, 24, 0, rows(zeroRow8, {0, 0, 0, 30, 20, 10, 0, 0})),
         TPixelFormat::pf24bit, Rgb(10, 20, 30)},
        {"24-bit top-down", Layout(40, -2, 24, 0, rows({0, 0, 0, 30, 20, 10, 0, 0}, zeroRow8)),
         TPixelFormat::pf24bit, Rgb(10, 20, 30)},
        {"32-bit", Layout(40, 2, 32, 0, rows(zeroRow8, {0, 0, 0, 0, 30, 20, 10, 99})),
         TPixelFormat::pf32bit, {30, 20, 10, 99}},
        {"32-bit red-green-blue-alpha masks",
         WithMasks(Layout(40, 2, 32, 3, rows(zeroRow8, {0, 0, 0, 0, 10, 20, 30, 0})), {0x0000FF, 0x00FF00, 0xFF0000}),
         TPixelFormat::pf32bit, Rgb(10, 20, 30)},
        {"32-bit alpha bit fields", WithMasks(Layout(40, 2, 32, 6, rows(zeroRow8, {0, 0, 0, 0, 30, 20, 10, 0})),
                                              {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}),
         TPixelFormat::pf32bit, Rgb(10, 20, 30)},
        {"core header, 8-bit", WithTable(Layout(12, 2, 8, 0, rows(zeroRow4, {0, 3, 0, 0})), CoreTable(), 0),
         TPixelFormat::pf8bit, Rgb(1, 2, 3)},
        {"core header, 24-bit", Layout(12, 2, 24, 0, rows(zeroRow8, {0, 0, 0, 30, 20, 10, 0, 0})),
         TPixelFormat::pf24bit, Rgb(10, 20, 30)},
        {"OS/2 64-byte header", Layout(64, 2, 24, 0, rows(zeroRow8, {0, 0, 0, 30, 20, 10, 0, 0})),
         TPixelFormat::pf24bit, Rgb(10, 20, 30)},
        {"OS/2 16-byte header", Layout(16, 2, 24, 0, rows(zeroRow8, {0, 0, 0, 30, 20, 10, 0, 0})),
         TPixelFormat::pf24bit, Rgb(10, 20, 30)},
        {"V4 header", Layout(108, 2, 24, 0, rows(zeroRow8, {0, 0, 0, 30, 20, 10, 0, 0})),
         TPixelFormat::pf24bit, Rgb(10, 20, 30)},
        {"V5 header with masks inside", WithMasks(Layout(124, 2, 16, 3, rows(zeroRow4, {0, 0, 0xE0, 0x07})), {0xF800, 0x07E0, 0x001F}),
         TPixelFormat::pf16bit, Rgb(0, 255, 0)},
        {"RLE8", WithTable(Layout(40, 2, 8, 1, {2, 1, 0, 0, 1, 0, 1, 3, 0, 1}), kTable, 4),
         TPixelFormat::pfDevice, Rgb(0, 0, 255)},
        {"RLE4", WithTable(Layout(40, 2, 4, 2, {2, 0x12, 0, 0, 2, 0x32, 0, 1}), kTable, 4),
         TPixelFormat::pfDevice, Rgb(0, 255, 0)},
    };
}

TEST(ReadBmp, EachKindGivesItsPixelFormatAndColours) {
    for (const TKindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        TBitmap picture;
        TPictureMetadata metadata;
        ASSERT_NO_THROW(picture = ReadBmp(BmpBytes(c.layout), metadata));
        // The checks below dereference this, so the test must stop here when it is not set.
        ASSERT_TRUE(metadata.bmp);
        EXPECT_EQ(picture.PixelFormat(), c.format);
        EXPECT_EQ(picture.Width(), 2);
        EXPECT_EQ(picture.Height(), 2);
        EXPECT_EQ(picture.Pixel(1, 0), c.probe);
        // A fourth byte alone does not switch alpha on: the plain 32-bit case keeps its 99 in the
        // pixel, and the case with an alpha mask is treated the same way.
        EXPECT_FALSE(picture.AlphaInUse());
        EXPECT_EQ(metadata.bmp->coreHeader, c.layout.headerSize == 12);
        EXPECT_EQ(metadata.bmp->topDown, c.layout.height < 0);
        // Of these cases just the two run-length ones decode to pfDevice, and they alone keep
        // their file for writing back. The uncompressed ones are rebuilt from their pixels when
        // written.
        EXPECT_EQ(BmpWriteBackBytes(picture, metadata) != nullptr, c.format == TPixelFormat::pfDevice);
        if (IsPaletteFormat(c.format)) {
            // Palettes are filled up to the full range of the index: the 4-bit case stores 3
            // colours and must end up with 16.
            EXPECT_EQ(picture.Palette().size(), size_t{1} << BitsPerPixel(c.format));
        }
        if (!c.layout.masks.empty()) {
            // The masks are kept as the file gives them instead of being brought into one order.
            // In the red-green-blue-alpha case red stays 0x0000FF, and Pixel has to apply the mask
            // to find 10, 20, 30 in the stored bytes.
            EXPECT_TRUE(picture.HasBitFields());
            EXPECT_EQ(picture.Masks().red, c.layout.masks[0]);
            EXPECT_EQ(picture.Masks().blue, c.layout.masks[2]);
        }
    }
}

TEST(ReadBmp, KeepsResolutionFields) {
    // One 24-bit pixel and one padding byte make up the whole row once the width is set to 1.
    TBmpLayout l = Layout(40, 1, 24, 0, {1, 2, 3, 0});
    l.width = 1;
    l.xPelsPerMeter = 3780;
    // Negative on purpose: the field is signed, and reading it as unsigned would lose the -7.
    l.yPelsPerMeter = -7;
    TPictureMetadata metadata;
    ReadBmp(BmpBytes(l), metadata);
    ASSERT_TRUE(metadata.bmp);
    EXPECT_EQ(metadata.bmp->xPelsPerMeter, 3780);
    EXPECT_EQ(metadata.bmp->yPelsPerMeter, -7);
}

// A short colour table is padded with black; the entries given keep their places.
TEST(ReadBmp, ShortColourTableIsPaddedWithBlack) {
    const TBitmap picture =
        ReadBmp(BmpBytes(WithTable(Layout(40, 1, 8, 0, {0, 1, 0, 0}), {Rgb(1, 1, 1), Rgb(9, 8, 7)}, 2)));
    ASSERT_EQ(picture.Palette().size(), 256u);
    EXPECT_EQ(picture.Palette()[1], Rgb(9, 8, 7));
    EXPECT_EQ(picture.Palette()[2], Rgb(0, 0, 0));
}

// RLE8, 5 x 3: row by row from the bottom. Pixels the data never sets stay black.
TEST(ReadBmp, Rle8RunsAbsoluteRunsDeltasAndEndOfLine) {
    // Starts with no pixel data because the width has to change first; the stream that follows is
    // written for rows of 5.
    TBmpLayout l = WithTable(Layout(40, 3, 8, 1, {}), kTable, 4);
    l.width = 5;
    l.pixels = {
        3, 1,           // bottom row: three red
        0, 0,           // end of line
        0, 3, 2, 3, 2,  // middle row: absolute green, blue, green
        0,              // pad to 16 bits
        0, 2, 1, 1,     // delta: right 1, up 1 -> top row, x = 4
        1, 3,           // one blue at x = 4
        0, 1,           // end of bitmap
    };
    const TBitmap picture = ReadBmp(BmpBytes(l));
    const TRGBQuad k = Rgb(0, 0, 0), r = Rgb(255, 0, 0), g = Rgb(0, 255, 0), b = Rgb(0, 0, 255);
    // Listed from the top row down, the reverse of the stream's order. The bottom run stops after
    // three pixels, which leaves two black. The absolute run ends at x = 3 in the middle row, and
    // the delta of 1, 1 counts from there, so the single blue pixel lands at x = 4 in the top row
    // and the four before it stay black.
    const TRGBQuad expected[3][5] = {{k, k, k, k, b}, {g, b, g, k, k}, {r, r, r, k, k}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.Pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(ReadBmp, Rle4AlternatesNibblesAndPadsOddAbsoluteRuns) {
    TBmpLayout l = WithTable(Layout(40, 2, 4, 2, {}), kTable, 4);
    l.width = 5;
    // In a run the two halves of the byte take turns, high half first: 5, 0x12 gives 1 2 1 2 1. In
    // the absolute run the three indices fill one and a half bytes, and the low half of 0x10 is
    // not used.
    l.pixels = {
        5, 0x12,              // bottom: 1 2 1 2 1
        0, 0,                 //
        0, 3, 0x32, 0x10, 0,  // top: absolute 3 2 1 (two data bytes, even: no pad) ...
        2, 0x30,              // ... then 3 0
        0, 1,
    };
    // Element 8 is the last 0 of the absolute run's line. Left in, it would pair with the
    // following 2 and be read as a delta of 48 to the right instead of the run 2, 0x30.
    l.pixels.erase(l.pixels.begin() + 8);  // the absolute run of 2 bytes needs no pad byte
    const TBitmap picture = ReadBmp(BmpBytes(l));
    const TRGBQuad k = Rgb(0, 0, 0), r = Rgb(255, 0, 0), g = Rgb(0, 255, 0), b = Rgb(0, 0, 255);
    const TRGBQuad expected[2][5] = {{b, g, r, b, k}, {r, g, r, g, r}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.Pixel(x, y), expected[y][x]) << x << "," << y;
}

// A BMP wrapping a JPEG or PNG file of a flat colour, as it would be handed to a printer.
std::vector<uint8_t> Wrapped(uint32_t compression, int32_t width) {
    // The embedded picture is 3 x 2 in both formats, while the header's width comes from the
    // caller. Passing 3 makes them agree; passing 4 or 2 gives a file the reader must refuse.
    TBitmap flat(3, 2, TPixelFormat::pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = flat.ScanLine(y) + 3 * x;
            // Byte order in a row is blue, green, red, so this is red 200, green 100, blue 50.
            p[0] = 50, p[1] = 100, p[2] = 200;
        }
    // The bit depth is 0 because the embedded file carries its own. Compression 4 stands for JPEG
    // and 5 for PNG.
    TBmpLayout l = Layout(40, 2, 0, compression, compression == 4 ? WriteJpeg(flat) : WritePng(flat));
    l.width = width;
    // Holds the length of the embedded file, as there are no rows from which a size could be
    // worked out.
    l.imageSize = static_cast<uint32_t>(l.pixels.size());
    return BmpBytes(l);
}

TEST(ReadBmp, WrappedJpegAndPngAreDecodedAndKeptForWriteBack) {
    for (uint32_t compression : {4u, 5u}) {
        SCOPED_TRACE(compression == 4 ? "JPEG" : "PNG");
        const std::vector<uint8_t> file = Wrapped(compression, 3);
        TPictureMetadata metadata;
        const TBitmap picture = ReadBmp(file, metadata);
        ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pfDevice);
        // Pixel(2, 1) below is the last column, so a narrower picture must end the test first.
        ASSERT_EQ(picture.Width(), 3);
        const TRGBQuad c = picture.Pixel(2, 1);
        // JPEG is lossy, so a flat colour may come back slightly off; the same margin is used for
        // PNG to keep one loop.
        EXPECT_NEAR(c.rgbRed, 200, 2);
        EXPECT_NEAR(c.rgbGreen, 100, 2);
        EXPECT_NEAR(c.rgbBlue, 50, 2);
        // Equality of the whole file shows that the stored bytes are returned: encoding the
        // decoded JPEG again would not be sure to reproduce them.
        EXPECT_EQ(WriteBmp(picture, metadata), file);
    }
}

// One row per kind of damage a hostile header or data stream can carry.
struct TDamagedCase {
    const char* name;
    // A function instead of finished bytes, so each file is built inside the loop, after its name
    // has been put in the trace.
    std::function<std::vector<uint8_t>()> make;
    // The complete text expected, which separates a file refused for its size from one refused as
    // damaged.
    std::string message;
};

// The base for the patched cases: 54 bytes of headers and two rows of 8 bytes, 70 in all, with
// nothing to spare. Dropping a single byte is therefore enough to cut a row short.
std::vector<uint8_t> Valid24() { return BmpBytes(Layout(40, 2, 24, 0, std::vector<uint8_t>(16, 0))); }

// Works on its own copy of the file and overwrites size bytes in little-endian order. PutLe does
// not check the range, so the field must lie inside the file.
std::vector<uint8_t> Patched(std::vector<uint8_t> file, size_t at, uint64_t value, int size) {
    PutLe(file, at, value, size);
    return file;
}

// Rows are 2 pixels wide and the table has 4 colours. So 3, 1 runs one pixel past the row, the
// delta 0, 2, 0, 2 climbs two rows in a picture of two, and 1, 4 uses the first index the table
// lacks.
std::vector<uint8_t> Rle8(std::vector<uint8_t> data, int32_t height = 2) {
    return BmpBytes(WithTable(Layout(40, height, 8, 1, std::move(data)), kTable, 4));
}

// Offsets in a file with a 40-byte header: 10 pixel offset, 14 header size, 18 width,
// 22 height, 28 bits, 30 compression, 46 colours used, 54 masks or colour table.
std::vector<TDamagedCase> DamagedCases() {
    // The pixel limit is tested before the file's length: the 70-byte file with both sides set to
    // 0x7FFFFFFF reports its size, not its missing rows. 16384 x 16384 is exactly the limit, so
    // that case passes the first test and fails on the rows. Among the masks, 0x0FE0 shares bit 11
    // with 0xF800, and 0x05E0 has a hole at bit 9.
    return {
        {"empty file", [] { return std::vector<uint8_t>{}; }, kNotValid},
        {"wrong signature", [] { return Patched(Valid24(), 0, 'M', 1); }, kNotValid},
        {"file header only", [] { auto f = Valid24(); f.resize(14); return f; }, kNotValid},
        {"header size past the file", [] { return Patched(Valid24(), 14, 200, 4); }, kNotValid},
        {"header size overflowing 32 bits", [] { return Patched(Valid24(), 14, 0xFFFFFFFF, 4); }, kNotValid},
        {"header size of no known kind", [] { return Patched(Valid24(), 14, 100, 4); }, kNotValid},
        {"pixel offset past the file", [] { return Patched(Valid24(), 10, 0xFFFFFFF0, 4); }, kNotValid},
        {"pixel offset inside the headers", [] { return Patched(Valid24(), 10, 20, 4); }, kNotValid},
        {"rows cut short", [] { auto f = Valid24(); f.pop_back(); return f; }, kNotValid},
        {"width 0", [] { return Patched(Valid24(), 18, 0, 4); }, kNotValid},
        {"negative width", [] { return Patched(Valid24(), 18, 0xFFFFFFFE, 4); }, kNotValid},
        {"height 0", [] { return Patched(Valid24(), 22, 0, 4); }, kNotValid},
        {"INT_MIN height", [] { return Patched(Valid24(), 22, 0x80000000u, 4); }, kNotValid},
        {"negative height with rows cut short", [] { return Patched(Valid24(), 22, static_cast<uint32_t>(-3), 4); }, kNotValid},
        {"negative height with run-length data", [] { return Patched(Rle8({2, 1, 0, 1}), 22, static_cast<uint32_t>(-2), 4); }, kNotValid},
        {"width x height beyond the picture limit",
         [] { return Patched(Patched(Valid24(), 18, 0x7FFFFFFF, 4), 22, 0x7FFFFFFF, 4); },
         "Picture is too large (2147483647 x 2147483647)"},
        {"width x bits overflowing 32 bits",
         [] { return Patched(Patched(Patched(Valid24(), 18, 0x40000000, 4), 22, 1, 4), 28, 32, 2); },
         "Picture is too large (1073741824 x 1)"},
        {"rows of a large picture missing", [] { return Patched(Patched(Valid24(), 18, 16384, 4), 22, 16384, 4); }, kNotValid},
        {"bit depth 2", [] { return Patched(Valid24(), 28, 2, 2); }, kNotValid},
        {"unknown compression", [] { return Patched(Valid24(), 30, 9, 4); }, kNotValid},
        {"RLE8 on a 24-bit picture", [] { return Patched(Valid24(), 30, 1, 4); }, kNotValid},
        {"OS/2 Huffman compression", [] {
             // Compression 3 means bit fields behind a 40-byte header but Huffman coding behind
             // the 64-byte one, so the reader has to look at the header size before it interprets
             // the number.
             TBmpLayout l = Layout(64, 2, 24, 3, std::vector<uint8_t>(16, 0));
             return BmpBytes(l);
         }, kNotValid},
        {"colour table past the file", [] {
             // The header claims 4294967295 colours while the file ends right after its 54 header
             // bytes. The length of such a table does not fit in 32 bits.
             return BmpBytes(WithTable(Layout(40, 1, 8, 0, {}), {}, 0xFFFFFFFF));
         }, kNotValid},
        {"palette shorter than the indices used",
         [] { return BmpBytes(WithTable(Layout(40, 1, 8, 0, {0, 2, 0, 0}), {Rgb(1, 1, 1), Rgb(2, 2, 2)}, 2)); }, kNotValid},
        {"1-bit index beyond a one-entry table",
         [] { return BmpBytes(WithTable(Layout(40, 1, 1, 0, {0x40, 0, 0, 0}), {Rgb(1, 1, 1)}, 1)); }, kNotValid},
        {"zero bit-field mask", [] { return BmpBytes(WithMasks(Layout(40, 1, 16, 3, {0, 0, 0, 0}), {0xF800, 0, 0x001F})); }, kNotValid},
        {"overlapping bit-field masks", [] { return BmpBytes(WithMasks(Layout(40, 1, 16, 3, {0, 0, 0, 0}), {0xF800, 0x0FE0, 0x001F})); }, kNotValid},
        {"split bit-field mask", [] { return BmpBytes(WithMasks(Layout(40, 1, 16, 3, {0, 0, 0, 0}), {0xF800, 0x05E0, 0x001F})); }, kNotValid},
        {"mask beyond a 16-bit pixel", [] { return BmpBytes(WithMasks(Layout(40, 1, 16, 3, {0, 0, 0, 0}), {0x1F0000, 0x07E0, 0x001F})); }, kNotValid},
        {"masks cut off by the end of the file", [] { auto f = BmpBytes(WithMasks(Layout(40, 1, 16, 3, {}), {0xF800})); return f; }, kNotValid},
        {"RLE8 run past the row", [] { return Rle8({3, 1, 0, 1}); }, kNotValid},
        {"RLE8 absolute run past the row", [] { return Rle8({0, 3, 1, 1, 1, 0}); }, kNotValid},
        {"RLE8 run above the top row", [] { return Rle8({0, 0, 0, 0, 1, 1}); }, kNotValid},
        {"RLE8 delta past the top", [] { return Rle8({0, 2, 0, 2, 1, 1}); }, kNotValid},
        {"RLE8 delta past the row end", [] { return Rle8({0, 2, 3, 0}); }, kNotValid},
        {"RLE8 absolute run cut short", [] { return Rle8({0, 2, 1}); }, kNotValid},
        {"RLE8 index beyond the colour table", [] { return Rle8({1, 4, 0, 1}); }, kNotValid},
        {"RLE4 run past the row", [] { return BmpBytes(WithTable(Layout(40, 1, 4, 2, {3, 0x11, 0, 1}), kTable, 4)); }, kNotValid},
        {"wrapped JPEG without image data", [] {
             // Just the JPEG start and end markers. The BMP header around them is sound, so the
             // failure arises in the JPEG decoder and must still come out as the reader's own
             // message.
             return BmpBytes(Layout(40, 2, 0, 4, {0xFF, 0xD8, 0xFF, 0xD9}));
         }, kNotValid},
        {"wrapped PNG of another width than the header's", [] { return Wrapped(5, 4); }, kNotValid},
        {"wrapped JPEG of another width than the header's", [] { return Wrapped(4, 2); }, kNotValid},
    };
}

TEST(ReadBmp, DamagedFilesGiveTheirMessage) {
    for (const TDamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([](TFileBytes f) { return ReadBmp(f); }, c.make()), c.message);
    }
}

// The deepest allowed picture, one row per byte of a real file: the limit is not an error.
TEST(ReadBmp, PictureAtThePixelLimitIsRead) {
    // 16384 pixels of 1 bit take 2048 bytes, already a multiple of four, so 16384 rows need
    // exactly 2^25 bytes without padding. One bit per pixel keeps a picture of 2^28 pixels down to
    // 32 MiB.
    TBmpLayout l = WithTable(Layout(40, 1, 1, 0, {}), {Rgb(0, 0, 0), Rgb(255, 255, 255)}, 2);
    l.width = 1 << 14;
    l.height = 1 << 14;
    l.pixels.assign(size_t{1} << 25, 0xFF);
    const TBitmap picture = ReadBmp(BmpBytes(l));
    // Multiplied in 64 bits, so that the product cannot overflow whatever size the reader returns.
    EXPECT_EQ(picture.Width() * int64_t{picture.Height()}, kMaxPixelCount);
    // The last pixel of the bottom row, which is the last bit of the first row stored.
    EXPECT_EQ(picture.Pixel(16383, 16383), Rgb(255, 255, 255));
}

}  // namespace
}  // namespace imgrectify
