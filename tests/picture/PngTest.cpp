// PNG decoder and encoder, on files made by libpng itself and read back chunk by chunk.
#include <gtest/gtest.h>

#include <random>

#include "LibraryMadeFiles.h"
#include "MetadataFiles.h"
#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/PictureMetadata.h"
#include "support/ErrorOf.h"

namespace imgrectify {
namespace {

using testfiles::MakePng;
using testfiles::TPngRecipe;

// The arguments run blue, green, red, the order in which TRGBQuad is filled, while PNG samples run
// red, green, blue. File bytes 1, 2, 3 are therefore expected as Quad(3, 2, 1). The fourth value
// carries alpha and stays 0 for pictures without it.
constexpr TRGBQuad Quad(int blue, int green, int red, int reserved = 0) {
    return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red),
            static_cast<uint8_t>(reserved)};
}
constexpr TRGBQuad Gray(int level) { return Quad(level, level, level); }

// ---- the pixel format each kind of file gives ----

// Files of two rows: row 0 all zero bytes, row 1 the given bytes; `expected` is row 1 as colours.
struct TFormatCase {
    const char* row;
    int width;
    int colorType;
    int bitDepth;
    // Packed as the file stores it, without a filter byte. It must fill whole bytes: five pixels
    // of 2 bits take 10 bits, so two bytes.
    std::vector<uint8_t> secondRow;
    TPixelFormat format;
    // Needs at least `width` entries, since the test indexes it by x without checking its size.
    std::vector<TRGBQuad> expected;
    std::vector<png_color> palette = {};
    // May be shorter than the palette, because PNG takes the entries left out as opaque: with {0,
    // 128}, index 2 has alpha 255.
    std::vector<uint8_t> paletteAlpha = {};
    // png_color_16 is filled as index, red, green, blue, gray, so a gray key goes last and an RGB
    // key in the middle three. The value is in the file's own depth: key 1 at 2 bits is the level
    // shown as 85.
    std::optional<png_color_16> colourKey = {};
    bool interlaced = false;
};

// gtest prints a parameter through this operator, so a failing case shows its name rather than a
// dump of its bytes.
std::ostream& operator<<(std::ostream& out, const TFormatCase& c) { return out << c.row; }

// Filled as red, green, blue, so the last entry, {10, 20, 30}, is expected as Quad(30, 20, 10).
const std::vector<png_color> kFourColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

TPngRecipe RecipeOf(const TFormatCase& c) {
    TPngRecipe recipe{c.width, 2, c.colorType, c.bitDepth, c.interlaced, {}, c.palette, c.paletteAlpha, c.colourKey};
    // The rows are added only now because their length is worked out from the recipe's width,
    // colour type and depth. Row 0 is all zero, so a decoder that mixed up the two rows would show
    // the wrong colours in cases whose second row is not black.
    recipe.rows.assign(testfiles::PngRowBytes(recipe), 0);
    recipe.rows.insert(recipe.rows.end(), c.secondRow.begin(), c.secondRow.end());
    return recipe;
}

// Low depths spread over 0 to 255: a 2-bit level counts 85, a 4-bit level 17, so 8 gives 136.
// Alpha pictures are expected multiplied by alpha: 200 at alpha 128 gives 200 * 128 / 255 = 100,
// and 100 at alpha 51 gives 20.
std::vector<TFormatCase> FormatCases() {
    // Sixteen-bit samples keep their high byte, and this comes before the multiplication by alpha:
    // gray (200, 1) with alpha (255, 1) stays 200, where multiplying at 16 bits first would end at
    // 199. The two palette cases with translucency differ on purpose: entries of alpha 0 and 128
    // lead to 32 bits, while a single entry of alpha 0 among opaque ones leaves the indexed
    // format.
    return {
        {"gray 8-bit", 3, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0x80, 0xFF}, TPixelFormat::pf24bit,
         {Gray(0x10), Gray(0x80), Gray(0xFF)}},
        {"gray 16-bit, reduced to 8", 2, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}, TPixelFormat::pf24bit,
         {Gray(0x12), Gray(0xAB)}},
        {"RGB 8-bit", 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 150, 100}, TPixelFormat::pf24bit,
         {Quad(3, 2, 1), Quad(100, 150, 200)}},
        {"RGB 16-bit, reduced to 8", 1, PNG_COLOR_TYPE_RGB, 16, {1, 9, 2, 9, 3, 9}, TPixelFormat::pf24bit,
         {Quad(3, 2, 1)}},
        {"RGB 8-bit interlaced", 3, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, TPixelFormat::pf24bit,
         {Quad(3, 2, 1), Quad(6, 5, 4), Quad(9, 8, 7)}, {}, {}, {}, true},
        {"gray 1-bit", 3, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}, TPixelFormat::pf1bit,
         {Gray(255), Gray(0), Gray(255)}},
        {"palette 1-bit", 2, PNG_COLOR_TYPE_PALETTE, 1, {0b01000000}, TPixelFormat::pf1bit,
         {Quad(0, 0, 255), Quad(0, 255, 0)}, {{255, 0, 0}, {0, 255, 0}}},
        {"gray 2-bit", 5, PNG_COLOR_TYPE_GRAY, 2, {0b00011011, 0b10000000}, TPixelFormat::pf4bit,
         {Gray(0), Gray(85), Gray(170), Gray(255), Gray(170)}},
        {"gray 4-bit", 3, PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0x80}, TPixelFormat::pf4bit,
         {Gray(0), Gray(255), Gray(136)}},
        {"palette 2-bit", 5, PNG_COLOR_TYPE_PALETTE, 2, {0b11100100, 0b01000000}, TPixelFormat::pf4bit,
         {Quad(30, 20, 10), Quad(255, 0, 0), Quad(0, 255, 0), Quad(0, 0, 255), Quad(0, 255, 0)}, kFourColours},
        {"palette 4-bit", 2, PNG_COLOR_TYPE_PALETTE, 4, {0x32}, TPixelFormat::pf4bit,
         {Quad(30, 20, 10), Quad(255, 0, 0)}, kFourColours},
        {"palette 8-bit", 2, PNG_COLOR_TYPE_PALETTE, 8, {3, 1}, TPixelFormat::pf8bit,
         {Quad(30, 20, 10), Quad(0, 255, 0)}, kFourColours},
        {"gray with alpha 8-bit, over black", 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128, 200, 0},
         TPixelFormat::pf32bit, {Quad(100, 100, 100, 128), Quad(0, 0, 0, 0)}},
        {"gray with alpha 16-bit, over black", 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {200, 1, 255, 1},
         TPixelFormat::pf32bit, {Quad(200, 200, 200, 255)}},
        {"RGBA 8-bit, over black", 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 100, 50, 51, 9, 9, 9, 255},
         TPixelFormat::pf32bit, {Quad(10, 20, 51, 51), Quad(9, 9, 9, 255)}},
        {"RGBA 16-bit, over black", 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {255, 0, 100, 0, 50, 0, 51, 0},
         TPixelFormat::pf32bit, {Quad(10, 20, 51, 51)}},
        {"palette with two translucent entries", 3, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, TPixelFormat::pf32bit,
         {Quad(0, 0, 0, 0), Quad(0, 128, 0, 128), Quad(255, 0, 0, 255)}, kFourColours, {0, 128}},
        {"palette with one transparent entry: values as stored", 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 2},
         TPixelFormat::pf8bit, {Quad(0, 0, 255), Quad(255, 0, 0)}, kFourColours, {0, 255, 255}},
        {"gray with colour key: values as stored", 2, PNG_COLOR_TYPE_GRAY, 8, {7, 8}, TPixelFormat::pf24bit,
         {Gray(7), Gray(8)}, {}, {}, png_color_16{0, 0, 0, 0, 7}},
        {"gray 2-bit with colour key: values as stored", 2, PNG_COLOR_TYPE_GRAY, 2, {0b01100000},
         TPixelFormat::pf4bit, {Gray(85), Gray(170)}, {}, {}, png_color_16{0, 0, 0, 0, 1}},
        {"RGB with colour key: values as stored", 1, PNG_COLOR_TYPE_RGB, 8, {4, 5, 6}, TPixelFormat::pf24bit,
         {Quad(6, 5, 4)}, {}, {}, png_color_16{0, 4, 5, 6, 0}},
    };
}

class PngFormatTable : public testing::TestWithParam<TFormatCase> {};

// Builds the case's file, decodes it and compares row 1 pixel by pixel. Format and size are
// asserted first, so the loop does not read pixels of a picture with an unexpected shape.
TEST_P(PngFormatTable, GivesTheFormatAndColoursOfItsRow) {
    const TFormatCase& c = GetParam();
    const TBitmap picture = ReadPng(MakePng(RecipeOf(c)));
    ASSERT_EQ(picture.PixelFormat(), c.format) << PixelFormatName(picture.PixelFormat());
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), 2);
    // A colour key or a single transparent palette entry must not switch alpha on; in this table
    // only the 32-bit results have it.
    EXPECT_EQ(picture.AlphaInUse(), c.format == TPixelFormat::pf32bit);
    for (int x = 0; x < c.width; ++x) {
        const TRGBQuad got = picture.Pixel(x, 1);
        const TRGBQuad& want = c.expected[x];
        EXPECT_EQ(got, want) << "x=" << x << ": got " << int(got.rgbBlue) << "," << int(got.rgbGreen) << ","
                             << int(got.rgbRed) << "," << int(got.rgbReserved);
    }
}

// Each table row becomes a test of its own, so one failing kind of file does not hide the others.
INSTANTIATE_TEST_SUITE_P(EveryKindOfFile, PngFormatTable, testing::ValuesIn(FormatCases()));

// ---- damaged files ----

std::vector<uint8_t> GoodFile() {
    TPngRecipe recipe{16, 16, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}, {}};
    // As 7 is odd, the bytes run through all 256 values before repeating; the 768 bytes hold three
    // such rounds.
    for (int i = 0; i < 16 * 16 * 3; ++i) recipe.rows.push_back(static_cast<uint8_t>(i * 7));
    return MakePng(recipe);
}

// Changes the header in place and renews its checksum. Without the new checksum the decoder would
// have a CRC fault to report instead of the value under test.
void SetIhdr(std::vector<uint8_t>& file, uint32_t width, uint32_t height, int depth) {
    // The offset found is that of the chunk's type name, so the data begins 4 bytes later: width
    // at +4, height at +8, bit depth at +12.
    const size_t ihdr = testfiles::FindChunk(file, "IHDR");
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian: 100000 is written as 00 01 86 A0.
        file[ihdr + 4 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[ihdr + 8 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    file[ihdr + 12] = static_cast<uint8_t>(depth);
    testfiles::FixPngCrc(file, ihdr);
}

// Each case damages one thing in a copy of the same good file and expects the full message, so a
// fault caught at the wrong stage fails too.
TEST(ReadPng, DamagedFilesGiveTheirMessages) {
    const std::string prefix = "This \"Portable Network Graphics\" image is not valid because ";
    const std::vector<uint8_t> good = GoodFile();
    const size_t idat = testfiles::FindChunk(good, "IDAT");

    std::vector<uint8_t> wrongCrc = good;
    // The chunk's length stands in the four bytes before its type, so type offset + 4 + length is
    // the first checksum byte. An XOR with a non-zero value is certain to change it, whatever it
    // was.
    wrongCrc[idat + 4 + testfiles::BigEndian32(&good[idat - 4])] ^= 0x55;
    // Keeps the IDAT type and 16 bytes after it, so the file ends inside the chunk that its length
    // announces.
    const std::vector<uint8_t> cutShort(good.begin(), good.begin() + idat + 20);
    std::vector<uint8_t> noSignature = good;
    noSignature[1] = 'Q';
    std::vector<uint8_t> badDepth = good;
    // PNG allows bit depths 1, 2, 4, 8 and 16 only.
    SetIhdr(badDepth, 16, 16, 3);
    std::vector<uint8_t> badStream = good;
    // The low four bits of this byte name the compression method and must be 8 for deflate. The
    // checksum is renewed below so that the fault reaches the inflating step.
    badStream[idat + 4] = 0x00;  // the zlib header's first byte
    testfiles::FixPngCrc(badStream, idat);
    std::vector<uint8_t> tooLarge = good;
    SetIhdr(tooLarge, 100000, 100000, 8);
    // Within the limit, but far more pixels than 1000 bytes of deflate data can hold.
    std::vector<uint8_t> moreThanItsData = good;
    SetIhdr(moreThanItsData, 10000, 10000, 8);
    std::vector<uint8_t> widerThanAnyPicture = good;
    // The width is within PNG's own limit of 2^31 - 1, but a row of 2^29 pixels at four bytes each
    // would take 2^31 bytes, one more than a signed 32-bit integer holds.
    SetIhdr(widerThanAnyPicture, 1u << 29, 1, 8);

    // Indices 0 and 1 are valid for the two colours; only the last pixel, 5, is out of range.
    TPngRecipe indexed{3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 5}, {{1, 2, 3}, {4, 5, 6}}, {}, {}};
    struct Case { const char* what; std::vector<uint8_t> file; std::string message; };
    const Case cases[] = {
        {"wrong CRC", wrongCrc, prefix + "it contains invalid pieces of data (crc error)"},
        {"cut short", cutShort, prefix + "the file ends before the image is complete"},
        {"empty", {}, prefix + "the file ends before the image is complete"},
        {"no signature", noSignature, prefix + "it does not begin with the PNG signature"},
        {"bit depth 3", badDepth, prefix + "its header (ihdr) is damaged"},
        {"damaged deflate stream", badStream, prefix + "its compressed image data is damaged"},
        {"palette index beyond the palette", MakePng(indexed), prefix + "a pixel refers to a colour its palette does not hold"},
        {"more pixels than the data can hold", moreThanItsData, prefix + "the file ends before the image is complete"},
        {"more pixels than allowed", tooLarge, "Picture is too large (100000 x 100000)"},
        {"wider than any picture", widerThanAnyPicture, "Picture is too large (536870912 x 1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([](TFileBytes f) { return ReadPng(f); }, c.file), c.message) << c.what;
}

// ---- encoder ----

struct TWritten {
    // In file order, with each IDAT chunk separate, for the tests that look at chunk sizes.
    std::vector<testfiles::TPngChunk> chunks;
    std::vector<std::string> types;  // consecutive IDAT chunks listed once
    std::vector<uint8_t> stream;     // the IDAT data joined
    std::vector<uint8_t> ihdr;
};

// Splits a written file into its parts and checks the signature and every chunk's checksum on the
// way, so each encoder test that uses it covers those too.
TWritten Parse(const std::vector<uint8_t>& file) {
    TWritten written;
    // Needs at least eight bytes, so the empty result for a picture without rows must not be
    // passed here.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    written.chunks = testfiles::PngChunks(file);
    for (const testfiles::TPngChunk& chunk : written.chunks) {
        EXPECT_TRUE(chunk.crcOk) << chunk.type;
        // Only neighbouring IDAT chunks are merged. If another chunk stood between them, IDAT
        // would be listed twice and the comparison of types would fail, as PNG requires them to be
        // consecutive.
        if (chunk.type != "IDAT" || written.types.empty() || written.types.back() != "IDAT") {
            written.types.push_back(chunk.type);
        }
        // The chunks cut one zlib stream at arbitrary places, so it can be inflated only once they
        // are joined.
        if (chunk.type == "IDAT") written.stream.insert(written.stream.end(), chunk.data.begin(), chunk.data.end());
        if (chunk.type == "IHDR") written.ihdr = chunk.data;
    }
    return written;
}

// The 13 header bytes to compare with: both sizes big-endian, depth, colour type, then zeros for
// the compression method, filter method and no interlacing.
std::vector<uint8_t> Ihdr(uint32_t width, uint32_t height, int depth, int colorType) {
    std::vector<uint8_t> ihdr;
    for (const uint32_t v : {width, height})
        for (int i = 0; i < 4; ++i) ihdr.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType), 0, 0, 0});
    return ihdr;
}

// The standard fixes the sequence of mt19937, so a seed gives the same picture on every run. Only
// the 3 * width colour bytes of a row are filled; padding after them is left alone.
TBitmap NoisyPicture(int width, int height, unsigned seed) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < 3 * static_cast<size_t>(width); ++i) picture.ScanLine(y)[i] = static_cast<uint8_t>(random());
    return picture;
}

// Undoes the Sub filter of rows that must all carry filter type 1.
std::vector<uint8_t> UnfilterSubRows(const std::vector<uint8_t>& data, size_t rowBytes, int bytesPerPixel) {
    std::vector<uint8_t> rows;
    // Each row in the inflated data is one filter byte followed by rowBytes bytes.
    for (size_t at = 0; at < data.size(); at += rowBytes + 1) {
        EXPECT_EQ(data[at], 1) << "filter type of the row at " << at;
        for (size_t i = 0; i < rowBytes; ++i) {
            // The left neighbour comes from the bytes already restored, not from the filtered
            // ones, and counts as 0 for a row's first pixel. With one byte per pixel, filtered 10,
            // 5 becomes 10, 15.
            const uint8_t left = i >= static_cast<size_t>(bytesPerPixel) ? rows[rows.size() - bytesPerPixel] : 0;
            // The sum wraps at 256, as the filter demands: 250 + 10 gives 4.
            rows.push_back(static_cast<uint8_t>(data[at + 1 + i] + left));
        }
    }
    return rows;
}

TEST(WritePng, ColourPictureIsRgbWithOnlyTheFourChunksAndSubRows) {
    const TBitmap picture = NoisyPicture(21, 13, 1);
    const TWritten written = Parse(WritePng(picture));
    EXPECT_EQ(written.types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(written.ihdr, Ihdr(21, 13, 8, 2));
    // 21 pixels of 3 bytes make 63, and the filter byte makes 64 for each of the 13 rows.
    const std::vector<uint8_t> rows = UnfilterSubRows(testfiles::Inflate(written.stream, 13 * 64), 63, 3);
    ASSERT_EQ(rows.size(), 13u * 63);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) {
            const TRGBQuad held = picture.Pixel(x, y);
            const uint8_t* rgb = &rows[static_cast<size_t>(y) * 63 + 3 * x];
            // The file has red first and the bitmap blue first, so the outer samples swap places.
            ASSERT_EQ((TRGBQuad{rgb[2], rgb[1], rgb[0], 0}), held) << x << "," << y;
        }
}

// Inflates the written stream and compresses the result again with plain zlib. Equal bytes show
// that level, window, memory level and strategy all match, which a comparison of pixels could not.
TEST(WritePng, StreamIsDeflateLevelSevenWithDefaultSettings) {
    for (const auto& [width, height] : {std::pair{5, 3}, {300, 200}}) {
        const TWritten written = Parse(WritePng(NoisyPicture(width, height, 2)));
        const std::vector<uint8_t> filtered =
            testfiles::Inflate(written.stream, static_cast<size_t>(height) * (3 * width + 1));
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // With deflateBound bytes of room a single deflate call with Z_FINISH completes the
        // stream; a smaller buffer could make it return Z_OK instead.
        std::vector<uint8_t> expected(deflateBound(&zs, filtered.size()));
        zs.next_in = const_cast<Bytef*>(filtered.data());
        zs.avail_in = static_cast<uInt>(filtered.size());
        zs.next_out = expected.data();
        zs.avail_out = static_cast<uInt>(expected.size());
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        expected.resize(zs.total_out);
        deflateEnd(&zs);
        EXPECT_EQ(written.stream, expected) << width << " x " << height;
    }
}

TEST(WritePng, ImageDataComesInChunksOf65535BytesTheLastWithTheRest) {
    const TWritten written = Parse(WritePng(NoisyPicture(400, 400, 3)));
    std::vector<size_t> sizes;
    for (const testfiles::TPngChunk& chunk : written.chunks)
        if (chunk.type == "IDAT") sizes.push_back(chunk.data.size());
    // Noise hardly compresses: 400 rows of 1201 bytes are 480400 bytes, enough for several full
    // chunks. Too few chunks would leave the loop below with little to check.
    ASSERT_GE(sizes.size(), 3u);
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 65535u) << i;
    EXPECT_GT(sizes.back(), 0u);
    EXPECT_LE(sizes.back(), 65535u);
    EXPECT_EQ(written.types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST(WritePng, PalettePicturesKeepTheirDepthAndWholePalette) {
    for (const TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
        const int depth = BitsPerPixel(format);
        TBitmap picture(9, 2, format);
        std::vector<TRGBQuad> palette;
        // Fills all 2, 16 or 256 entries with distinct colours, so a palette cut to the used
        // entries or with swapped channels is noticed.
        for (int i = 0; i < (1 << depth); ++i) palette.push_back(Quad(i, 255 - i, (3 * i) & 255));
        picture.SetPalette(palette);
        // One byte holds eight pixels at 1 bit, two (10 and 5) at 4 bits and one (165) at 8 bits.
        // It must reach the file unchanged at each depth.
        picture.ScanLine(1)[0] = 0xA5;
        const TWritten written = Parse(WritePng(picture));
        EXPECT_EQ(written.types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"})) << depth;
        EXPECT_EQ(written.ihdr, Ihdr(9, 2, depth, 3)) << depth;
        std::vector<uint8_t> plte;
        for (const TRGBQuad& c : palette) plte.insert(plte.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
        EXPECT_EQ(written.chunks[1].data, plte) << depth;
        // Rounds the bits up to whole bytes: nine pixels take 2, 5 or 9 bytes at depths 1, 4 and
        // 8.
        const size_t rowBytes = (9 * static_cast<size_t>(depth) + 7) / 8;
        // Below 8 bits the Sub filter still works on whole bytes, so the distance to the left
        // neighbour is 1 for all three depths.
        const std::vector<uint8_t> rows = UnfilterSubRows(testfiles::Inflate(written.stream, 64), rowBytes, 1);
        ASSERT_EQ(rows.size(), 2 * rowBytes) << depth;
        EXPECT_EQ(rows[rowBytes], 0xA5) << depth;

        const TBitmap back = ReadPng(WritePng(picture));
        EXPECT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.Palette(), picture.Palette());
    }
}

TEST(WritePng, PicturesOfSixteenBitsAndMoreBecomeRgb) {
    TBitmap alpha(2, 1, TPixelFormat::pf32bit);
    alpha.SetAlphaInUse(true);
    uint8_t* p = alpha.ScanLine(0);
    // The file must get 30, 20, 10 as they are; dividing by alpha 40 would turn the red into 191.
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 40;  // colours held multiplied by alpha
    TBitmap device(2, 1, TPixelFormat::pfDevice);
    device.ScanLine(0)[0] = 10, device.ScanLine(0)[1] = 20, device.ScanLine(0)[2] = 30;
    TBitmap sixteen(2, 1, TPixelFormat::pf16bit);
    // The low five bits are blue, and their top value 31 must widen to 255, not to 248 as a plain
    // shift would give.
    sixteen.ScanLine(0)[0] = 0x1F;  // 5-6-5: full blue
    struct Case { const char* what; const TBitmap& picture; std::vector<uint8_t> firstPixel; };
    const Case cases[] = {{"32-bit keeps colours as held", alpha, {30, 20, 10}},
                          {"device", device, {30, 20, 10}},
                          {"16-bit", sixteen, {0, 0, 255}}};
    for (const Case& c : cases) {
        const TWritten written = Parse(WritePng(c.picture));
        EXPECT_EQ(written.types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << c.what;
        EXPECT_EQ(written.ihdr, Ihdr(2, 1, 8, 2)) << c.what;
        const std::vector<uint8_t> rows = UnfilterSubRows(testfiles::Inflate(written.stream, 7), 6, 3);
        EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 3), c.firstPixel) << c.what;
    }
}

TEST(WritePng, ReadsBackAsTheSamePicture) {
    const TBitmap picture = NoisyPicture(31, 17, 4);
    const TBitmap back = ReadPng(WritePng(picture));
    ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
    // 31 pixels of 3 bytes are 93; bytes beyond that are padding and are not compared.
    for (int y = 0; y < 17; ++y)
        ASSERT_TRUE(std::equal(picture.ConstScanLine(y), picture.ConstScanLine(y) + 93, back.ConstScanLine(y))) << y;
}

// Pictures over the size at which threads are used: the same image data as the single stream
// under the same zlib header, so the same pixels, in IDAT chunks of 65535 bytes, and the same
// bytes on any thread count.
TEST(WritePng, ThreadedStreamHoldsTheSameImageData) {
    // All four pictures come to more than 4 million bytes of rows. Making them smaller could bring
    // them under the size where threads start, and the check that the two streams differ would
    // then fail.
    TBitmap palette(2100, 2050, TPixelFormat::pf8bit);
    std::vector<TRGBQuad> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(Quad(i, 255 - i, (7 * i) & 255));
    palette.SetPalette(colours);
    TBitmap bits(17000, 2000, TPixelFormat::pf1bit);
    bits.SetPalette({Quad(0, 0, 0), Quad(255, 255, 255)});
    for (TBitmap* p : {&palette, &bits}) {
        std::mt19937 random(5);
        // Only every fifth byte is random, so these two pictures leave the compressor matches to
        // find, unlike the pure noise of the colour ones.
        for (int y = 0; y < p->Height(); ++y)
            for (size_t i = 0; i < p->Stride(); i += 5) p->ScanLine(y)[i] = static_cast<uint8_t>(random());
    }
    TBitmap wide = NoisyPicture(1300, 1200, 6);
    wide.SetPixelFormat(TPixelFormat::pf32bit);  // written as colour like a 24-bit picture
    const struct {
        const char* what;
        TBitmap picture;
        // Bytes of a row as written, without the filter byte. The 32-bit picture counts 3 per
        // pixel, 1300 * 3 = 3900, since its fourth byte is not stored.
        size_t rowBytes;
    } cases[] = {{"24-bit", NoisyPicture(1250, 1200, 5), 3750}, {"32-bit", wide, 3900},
                 {"8-bit palette", palette, 2100}, {"1-bit", bits, 2125}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> single = WritePng(c.picture);
        const std::vector<uint8_t> threaded = WritePngThreaded(c.picture, {}, 3);
        ASSERT_NE(threaded, single) << c.what;  // really the threaded stream
        const TWritten a = Parse(single), b = Parse(threaded);
        EXPECT_EQ(b.types, a.types) << c.what;
        EXPECT_EQ(b.ihdr, a.ihdr) << c.what;
        const size_t size = (c.rowBytes + 1) * static_cast<size_t>(c.picture.Height());
        EXPECT_EQ(testfiles::Inflate(b.stream, size), testfiles::Inflate(a.stream, size)) << c.what;
        // The zlib header names the same window and level.
        EXPECT_EQ(std::vector<uint8_t>(b.stream.begin(), b.stream.begin() + 2),
                  std::vector<uint8_t>(a.stream.begin(), a.stream.begin() + 2)) << c.what;
        size_t idats = 0;
        for (const testfiles::TPngChunk& chunk : b.chunks) {
            if (chunk.type != "IDAT") continue;
            ++idats;
            // True for a chunk that ends before the stream does, which must therefore be full. For
            // 140000 bytes the first two are checked (131070 < 140000) and the third holds the
            // rest.
            if (idats * 65535 < b.stream.size()) {
                EXPECT_EQ(chunk.data.size(), 65535u) << c.what;
            }
        }
        // Division rounded up: 140000 bytes need 3 chunks, and exactly 131070 need 2, with no
        // empty chunk at the end.
        EXPECT_EQ(idats, (b.stream.size() + 65534) / 65535) << c.what;
        EXPECT_EQ(WritePngThreaded(c.picture, {}, 8), threaded) << c.what;
        const TBitmap back = ReadPng(threaded);
        // Samples every 97th row, as the single file is decoded anew for each row compared. That
        // temporary picture lives until the comparison is done, so its row pointer stays valid.
        for (int y = 0; y < back.Height(); y += 97)
            ASSERT_TRUE(std::equal(back.ConstScanLine(y), back.ConstScanLine(y) + c.rowBytes, ReadPng(single).ConstScanLine(y)))
                << c.what << " row " << y;
    }
    // A small picture keeps the single stream even when threads are offered.
    const TBitmap small = NoisyPicture(200, 100, 8);
    // 100 rows of 601 bytes are far below the pictures above, and here the two ways must agree
    // byte for byte.
    EXPECT_EQ(WritePngThreaded(small, {}, 4), WritePng(small));
}

// The profile and camera data a photo keeps come before the image data on both ways of writing.
TEST(WritePng, ThreadedStreamKeepsTheMetadata) {
    TPictureMetadata metadata;
    metadata.SetIccProfile(testfiles::MakeIccProfile(3000, 1));
    testfiles::TExifRecipe exif;
    exif.make = "Maker";
    metadata.SetExif(testfiles::MakeExif(exif));
    const TBitmap picture = NoisyPicture(1250, 1200, 5);
    const std::vector<uint8_t> single = WritePng(picture, metadata);
    const std::vector<uint8_t> threaded = WritePngThreaded(picture, metadata, 2);
    // Makes sure that the picture is large enough for the threaded way; otherwise the comparison
    // of chunk types would prove nothing.
    ASSERT_NE(threaded, single);
    EXPECT_EQ(Parse(threaded).types, Parse(single).types);
    const auto has = [&](const std::string& type) {
        // Binding a reference to a member of the temporary keeps the whole parsed result alive
        // until the lambda returns.
        const auto& types = Parse(threaded).types;
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    EXPECT_TRUE(has("iCCP"));
    EXPECT_TRUE(has("eXIf"));
}

// With no rows there is no file at all, not even a signature or header, so callers must expect an
// empty vector.
TEST(WritePng, EmptyPictureGivesNoBytes) {
    EXPECT_TRUE(WritePng(TBitmap(3, 0, TPixelFormat::pf8bit)).empty());
}

}  // namespace
}  // namespace imgrectify
