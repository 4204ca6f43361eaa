/*
 * Builds icon files byte by byte in memory and checks what ReadIco makes of them. BitmapImage and
 * RgbaPng each give the bytes of one image, and IcoBytes puts a directory in front of a list of
 * such images. The good files are checked by pixel, with colours expected already multiplied by
 * their alpha, and by which of several images was chosen. The damaged ones mostly start from the
 * small file of Valid, have a field overwritten at a fixed offset, and are checked by error
 * message alone. Those offsets hold only while IcoBytes and Solid keep their present layout.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <functional>

#include "BmpBytes.h"
#include "ork/Error.h"
#include "picture/Codecs.h"
#include "support/ErrorOf.h"

namespace imgrectify {
namespace {

using testing::AppendLe;
using testing::DibHeaderBytes;
using testing::PutLe;
using testing::ReadLe;
using testing::Rgb;
using testing::TBmpLayout;

const char* const kNotValid = "Icon image is not valid";

// One bitmap image of an icon: header with the doubled height, colour table, colour rows and
// AND-mask rows, both bottom row first.
std::vector<uint8_t> BitmapImage(int width, int height, uint16_t bits, std::vector<TRGBQuad> table,
                                 const std::vector<uint8_t>& colourRows,
                                 const std::vector<uint8_t>& maskRows) {
    TBmpLayout l;
    l.width = width;
    l.height = 2 * height;
    l.bits = bits;
    // The count has to be read before the next line moves the table away. It is 0 for the depths
    // that carry no table.
    l.colorsUsed = static_cast<uint32_t>(table.size());
    l.table = std::move(table);
    std::vector<uint8_t> out = DibHeaderBytes(l);
    out.insert(out.end(), colourRows.begin(), colourRows.end());
    out.insert(out.end(), maskRows.begin(), maskRows.end());
    return out;
}

std::vector<uint8_t> IcoBytes(const std::vector<std::vector<uint8_t>>& images) {
    std::vector<uint8_t> out;
    AppendLe(out, 0, 2);
    AppendLe(out, 1, 2);
    AppendLe(out, images.size(), 2);
    // The first image follows the 6-byte header and one 16-byte entry per image: at 22 for one
    // image, which the damaged cases rely on, and at 38 for two.
    size_t offset = 6 + 16 * images.size();
    for (const auto& image : images) {
        // Entries differ only in size and offset, so a choice between images can rest only on the
        // images' own headers.
        AppendLe(out, 0, 4);  // width, height, colours, reserved: not relied on
        AppendLe(out, 1, 2);
        AppendLe(out, 0, 2);
        AppendLe(out, image.size(), 4);
        AppendLe(out, offset, 4);
        offset += image.size();
    }
    // Same order as the entries, or the running offsets above would point at the wrong images.
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

// Pixel as held: blue, green, red, alpha.
TRGBQuad Held(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return {b, g, r, a}; }

TEST(ReadIco, OwnAlphaIsKeptAndColoursMultipliedByIt) {
    // 2 x 1, 32 bits: a half-transparent orange and a fully transparent pixel with colour.
    const std::vector<uint8_t> colours = {200, 100, 50, 128, 10, 20, 30, 0};
    // 0xC0 marks both pixels transparent, so applying the mask by mistake would wipe out the first
    // one.
    const std::vector<uint8_t> mask = {0xC0, 0, 0, 0};  // the AND mask is not used with alpha
    const TBitmap picture = ReadIco(IcoBytes({BitmapImage(2, 1, 32, {}, colours, mask)}));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_TRUE(picture.AlphaInUse());
    // Each colour is scaled by 128/255: 200 gives 100, 100 gives 50 and 50 gives 25.
    EXPECT_EQ(picture.Pixel(0, 0), Held(100, 50, 25, 128));
    EXPECT_EQ(picture.Pixel(1, 0), Held(0, 0, 0, 0));
}

TEST(ReadIco, ThirtyTwoBitImageWithAllAlphaZeroUsesItsMask) {
    const std::vector<uint8_t> colours = {30, 20, 10, 0, 60, 50, 40, 0};
    // The highest bit is the leftmost pixel, so 0x40 is the second one; the other three bytes pad
    // the row to 32 bits.
    const std::vector<uint8_t> mask = {0x40, 0, 0, 0};  // right pixel transparent
    const TBitmap picture = ReadIco(IcoBytes({BitmapImage(2, 1, 32, {}, colours, mask)}));
    EXPECT_EQ(picture.Pixel(0, 0), Held(30, 20, 10, 255));
    EXPECT_EQ(picture.Pixel(1, 0), Held(0, 0, 0, 0));
}

// 2 x 2 images without alpha of their own: the top-left pixel is transparent by the mask, the
// others opaque, colours red (top right), green (bottom left), blue (bottom right).
struct TMaskedCase {
    const char* name;
    uint16_t bits;
    std::vector<TRGBQuad> table;
    std::vector<uint8_t> colourRows;  // bottom row first
};

TEST(ReadIco, ImagesWithoutAlphaAreOpaqueExceptWhereTheMaskSaysTransparent) {
    // Entry 0 is a gray found only under the masked pixel, where its colour must not survive.
    const std::vector<TRGBQuad> table = {Rgb(9, 9, 9), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
    // In the 4-bit case 0x23 is the bottom row, index 2 (green) then 3 (blue), and 0x01 is the top
    // row, index 0 (masked) then 1 (red). Every row is padded to 4 bytes, so two 24-bit pixels
    // take 6 bytes and 2 of padding.
    const TMaskedCase cases[] = {
        {"1-bit", 1, {Rgb(255, 0, 0), Rgb(0, 255, 0)}, {0x80, 0, 0, 0, 0x00, 0, 0, 0}},
        {"4-bit", 4, table, {0x23, 0, 0, 0, 0x01, 0, 0, 0}},
        {"8-bit", 8, table, {2, 3, 0, 0, 0, 1, 0, 0}},
        {"24-bit", 24, {}, {0, 255, 0, 255, 0, 0, 0, 0, 9, 9, 9, 0, 0, 255, 0, 0}},
    };
    // The bottom row comes first here too, so 0x80 in the second row is the top-left pixel.
    const std::vector<uint8_t> mask = {0x00, 0, 0, 0, 0x80, 0, 0, 0};
    for (const TMaskedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap picture = ReadIco(IcoBytes({BitmapImage(2, 2, c.bits, c.table, c.colourRows, mask)}));
        ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
        EXPECT_TRUE(picture.AlphaInUse());
        EXPECT_EQ(picture.Pixel(0, 0), Held(0, 0, 0, 0));
        // Two colours cannot give a blue, so the bottom-right pixel of the 1-bit image is red.
        if (c.bits == 1) {
            EXPECT_EQ(picture.Pixel(1, 0), Held(0, 0, 255, 255));
            EXPECT_EQ(picture.Pixel(0, 1), Held(0, 255, 0, 255));
            EXPECT_EQ(picture.Pixel(1, 1), Held(0, 0, 255, 255));
        } else {
            EXPECT_EQ(picture.Pixel(1, 0), Held(0, 0, 255, 255));
            EXPECT_EQ(picture.Pixel(0, 1), Held(0, 255, 0, 255));
            EXPECT_EQ(picture.Pixel(1, 1), Held(255, 0, 0, 255));
        }
    }
}

// An opaque image of one colour, size and depth; which one was taken shows in its colour.
std::vector<uint8_t> Solid(int side, uint16_t bits, TRGBQuad colour) {
    // Rows are rounded up to whole 32-bit words: 2 pixels of 8 bits take 4 bytes, 32 pixels of 24
    // bits take 96.
    const size_t colourRow = (side * bits + 31) / 32 * 4;
    const size_t maskRow = (side + 31) / 32 * 4;
    std::vector<uint8_t> rows(colourRow * side, 0);
    std::vector<TRGBQuad> table;
    if (bits <= 8) {
        // The rows stay all zero, so every pixel is index 0, the only entry.
        table = {colour};
    } else {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // At 32 bits the fourth byte stays 0. With no alpha set anywhere the mask decides,
                // and its zeros make the image opaque.
                uint8_t* p = rows.data() + y * colourRow + x * (bits / 8);
                p[0] = colour.rgbBlue;
                p[1] = colour.rgbGreen;
                p[2] = colour.rgbRed;
            }
    }
    return BitmapImage(side, side, bits, table, rows, std::vector<uint8_t>(maskRow * side, 0));
}

TEST(ReadIco, LargestImageWinsThenDeepest) {
    // The 16-pixel image is the deepest but loses on size; 24 bits then beats 4 and 8. The winner
    // is neither first nor last, so a choice by position would fail.
    const std::vector<uint8_t> file = IcoBytes({Solid(16, 32, Rgb(1, 1, 1)), Solid(32, 4, Rgb(2, 2, 2)),
                                                Solid(32, 24, Rgb(3, 3, 3)), Solid(32, 8, Rgb(4, 4, 4))});
    const TBitmap picture = ReadIco(file);
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Pixel(5, 5), Held(3, 3, 3, 255));
}

std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size needed; the second call writes the file and
    // sets the size actually used.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST(ReadIco, PngImageKeepsItsAlpha) {
    const std::vector<uint8_t> png = RgbaPng(2, 1, {50, 100, 200, 128, 1, 2, 3, 255});
    // The 1 x 1 bitmap comes first, so the PNG image is taken only if its size is read and
    // compared as well.
    const TBitmap picture = ReadIco(IcoBytes({Solid(1, 32, Rgb(7, 7, 7)), png}));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_TRUE(picture.AlphaInUse());
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Pixel(0, 0), Held(100, 50, 25, 128));
    EXPECT_EQ(picture.Pixel(1, 0), Held(3, 2, 1, 255));
}

TEST(ReadIco, PngImageWithoutAlphaIsOpaque) {
    TBitmap rgb(2, 1, TPixelFormat::pf24bit);
    rgb.ScanLine(0)[3] = 200;  // blue of the right pixel
    const TBitmap picture = ReadIco(IcoBytes({WritePng(rgb)}));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_TRUE(picture.AlphaInUse());
    EXPECT_EQ(picture.Pixel(1, 0), Held(200, 0, 0, 255));
}

struct TDamagedCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    // Cases that leave this out expect the general message; the ones over the picture limit name
    // the size.
    std::string message = kNotValid;
};

// The file is 82 bytes: 22 of directory, a 40-byte header, one 4-byte table entry, 8 bytes of
// colour rows and 8 of mask rows.
std::vector<uint8_t> Valid() { return IcoBytes({Solid(2, 8, Rgb(1, 2, 3))}); }

// Works on its own copy, so calls can be nested to change several fields. The value is stored in
// the given number of bytes, lowest first.
std::vector<uint8_t> Patched(std::vector<uint8_t> file, size_t at, uint64_t value, int size) {
    PutLe(file, at, value, size);
    return file;
}

// Offsets: 2 type, 4 count, 6 first entry (14 its size, 18 its offset), 22 first image
// (26 width, 30 height, 36 bits, 38 compression).
std::vector<TDamagedCase> DamagedCases() {
    // The height field holds twice the rows, 4 in the valid file: 1 therefore halves to no row,
    // and 0xFFFFFFFC is -4. A count of 200 needs a directory of 3206 bytes in a file of 82.
    return {
        {"empty file", [] { return std::vector<uint8_t>{}; }},
        {"reserved word set", [] { return Patched(Valid(), 0, 1, 2); }},
        {"unknown resource type", [] { return Patched(Valid(), 2, 3, 2); }},
        {"no images", [] { return Patched(Valid(), 4, 0, 2); }},
        {"directory longer than the file", [] { return Patched(Valid(), 4, 200, 2); }},
        {"entry pointing past the file", [] { return Patched(Valid(), 18, 0xFFFFFFF0, 4); }},
        {"entry size past the file", [] { return Patched(Valid(), 14, 0x7FFFFFFF, 4); }},
        {"entry of size 0", [] { return Patched(Valid(), 14, 0, 4); }},
        {"icon height 0", [] { return Patched(Valid(), 30, 0, 4); }},
        {"icon height of half a row", [] { return Patched(Valid(), 30, 1, 4); }},
        {"negative icon height", [] { return Patched(Valid(), 30, 0xFFFFFFFC, 4); }},
        {"INT_MIN icon height", [] { return Patched(Valid(), 30, 0x80000000u, 4); }},
        {"image header size past the image", [] { return Patched(Valid(), 22, 0x10000, 4); }},
        {"run-length image", [] { return Patched(Valid(), 38, 1, 4); }},
        {"mask rows missing", [] {
             auto f = Valid();
             f.resize(f.size() - 8);
             // The entry's size shrinks with the file, so the entry still fits and only the
             // missing mask can be the cause.
             return Patched(f, 14, ReadLe(f, 14, 4) - 8, 4);
         }},
        {"colour index beyond the table", [] {
             auto f = Valid();
             f[22 + 40 + 4] = 1;  // first pixel of the only table entry's image
             return f;
         }},
        {"size beyond the picture limit",
         [] { return Patched(Patched(Valid(), 26, 0x10000, 4), 30, 0x20000 * 2, 4); },
         "Picture is too large (65536 x 131072)"},
        {"PNG image cut short", [] {
             auto png = RgbaPng(1, 1, {1, 2, 3, 4});
             // Cuts off the 12-byte end chunk and 8 bytes of the chunk before it. The directory is
             // built afterwards, so the entry itself is correct.
             png.resize(png.size() - 20);
             return IcoBytes({png});
         }},
        {"image header size overflowing 32 bits", [] { return Patched(Valid(), 22, 0xFFFFFFFF, 4); }},
        {"overlapping bit-field masks", [] {
             TBmpLayout l;
             l.width = 1;
             l.height = 2;
             l.bits = 16;
             l.compression = 3;
             // The first two masks share bit 0x0800.
             l.masks = {0xF800, 0x0FE0, 0x001F};
             std::vector<uint8_t> image = DibHeaderBytes(l);
             image.resize(image.size() + 8);  // one colour row, one mask row
             return IcoBytes({image});
         }},
        {"PNG image with sides beyond the format's 2^31 - 1", [] {
             auto png = RgbaPng(1, 1, {1, 2, 3, 4});
             // Width and height sit at 16 and 20, after the 8-byte signature and the length and
             // type of the first chunk. All bits set reads the same in either byte order.
             PutLe(png, 16, 0xFFFFFFFF, 4);
             PutLe(png, 20, 0xFFFFFFFF, 4);
             return IcoBytes({png});
         }},
        {"PNG image beyond the picture limit", [] {
             auto png = RgbaPng(1, 1, {1, 2, 3, 4});
             PutLe(png, 16, 0xFFFFFF7F, 4);  // 2^31 - 1, big-endian
             PutLe(png, 20, 0xFFFFFF7F, 4);
             return IcoBytes({png});
         }, "Picture is too large (2147483647 x 2147483647)"},
        {"PNG image too short for its header", [] {
             // The signature is complete, so the image counts as PNG, but the data ends before the
             // width.
             return IcoBytes({{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}});
         }},
    };
}

TEST(ReadIco, DamagedFilesGiveTheirMessage) {
    for (const TDamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        // The file is made before ErrorOf is entered, so the message compared comes from ReadIco
        // and not from building the case.
        EXPECT_EQ(ErrorOf(ReadIco, c.make()), c.message);
    }
}

}  // namespace
}  // namespace imgrectify
