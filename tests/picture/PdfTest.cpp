// PDF pages: where a picture lands on its page, how its samples are kept, and documents made
// and added to, read back with qpdf.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <string>
#include <vector>

#include "ork/Error.h"
#include "picture/Codecs.h"
#include "picture/PdfDocument.h"
#include "picture/PdfFiles.h"
#include "support/ErrorOf.h"
#include "ScratchFolder.h"

namespace imgrectify {
namespace {

// A4's sides in PDF points of 1/72 inch: 210 mm / 25.4 * 72 = 595.276, and 297 mm gives 841.89.
constexpr double kA4Short = 595.276;
constexpr double kA4Long = 841.89;

// One row of the placement table: a picture's pixel size and a page name go in, and a placement in
// points is expected back. The expected values run page width, page height, x, y, then the drawn
// width and height.
struct TPlacementCase {
    const char* what;
    int width;
    int height;
    const char* page;
    TPagePlacement expected;
};

TEST(PdfPageLayout, PicturesLandOnTheirPages) {
    // At 300 dpi a pixel is 72 / 300 = 0.24 points, so 1000 x 1436 becomes 240 x 344.64. On a
    // named page the picture is scaled to fit and centred: the square on A4 gets y = (841.89 -
    // 595.276) / 2 = 123.307, and the 4:1 strip on turned Letter is 198 high with y = (612 - 198)
    // / 2 = 207. The very long picture would be 24000 points wide, so it is scaled down to 14400,
    // which takes its height from 480 to 288.
    const TPlacementCase cases[] = {
        {"A4 portrait fills A4", 1000, 1414, "auto", {kA4Short, kA4Long, 0, 0, kA4Short, kA4Long}},
        {"A4 landscape, 0.9% off, fills A4 turned", 1427, 1000, "auto", {kA4Long, kA4Short, 0, 0, kA4Long, kA4Short}},
        {"Letter", 850, 1100, "auto", {612, 792, 0, 0, 612, 792}},
        {"ID-1 card", 1011, 638, "auto", {242.646, 153.014, 0, 0, 242.646, 153.014}},
        {"1.5% off A4 is laid out at 300 dpi", 1000, 1436, "auto", {240, 344.64, 0, 0, 240, 344.64}},
        {"a square at 300 dpi", 600, 600, "auto", {144, 144, 0, 0, 144, 144}},
        {"a square on A4, centred", 600, 600, "a4", {kA4Short, kA4Long, 0, 123.307, kA4Short, kA4Short}},
        {"a wide strip on Letter, turned", 2000, 500, "letter", {792, 612, 0, 207, 792, 198}},
        {"fit keeps an A4 picture's own size", 1000, 1414, "fit", {240, 339.36, 0, 0, 240, 339.36}},
        {"a very long picture is capped at 200 inches", 100000, 2000, "fit", {14400, 288, 0, 0, 14400, 288}},
    };
    for (const TPlacementCase& c : cases) {
        // The choice is dereferenced unchecked, so the page names in the table must be ones
        // PageChoiceNamed knows.
        const TPagePlacement placed = PlacePicture(c.width, c.height, *PageChoiceNamed(c.page));
        const double got[] = {placed.pageWidth, placed.pageHeight, placed.x, placed.y, placed.width, placed.height};
        const double want[] = {c.expected.pageWidth, c.expected.pageHeight, c.expected.x,
                               c.expected.y,         c.expected.width,      c.expected.height};
        // The expected sizes are rounded to about three decimals, hence the tolerance of 0.01
        // point. Values 0 and 1 are the page size, 2 and 3 the position, 4 and 5 the drawn size.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << c.what << ", value " << i;
    }
    // Names are matched by case: "a4" is accepted in the table above, "A4" is not.
    EXPECT_FALSE(PageChoiceNamed("A4"));
    EXPECT_FALSE(PageChoiceNamed("tabloid"));
    EXPECT_EQ(PageChoiceNames("|"), "auto|fit|a3|a4|a5|letter|legal|id-1|b5");
}

// Paints a fixed pattern by taking colour (7x + 3y) mod n, so a test can predict each pixel. Two
// colours give a checkerboard, three give vertical stripes. The list must not be empty, since its
// size is the divisor.
TBitmap Filled(int width, int height, const std::vector<TRGBQuad>& colours) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const TRGBQuad& c = colours[static_cast<size_t>(x * 7 + y * 3) % colours.size()];
            uint8_t* pixel = picture.ScanLine(y) + 3 * x;
            // A pf24bit pixel is stored blue, green, red.
            pixel[0] = c.rgbBlue;
            pixel[1] = c.rgbGreen;
            pixel[2] = c.rgbRed;
        }
    }
    return picture;
}

// A stand-alone block of 200 filler bytes with a colour space signature at offset 16, where an ICC
// header keeps it. The parameter type admits exactly four characters and the terminator, so "RGB "
// needs its trailing space.
TMetadataBlock Profile(const char (&space)[5]) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(200, uint8_t{7});
    std::copy(space, space + 4, bytes->begin() + 16);
    return bytes;
}

// The pixel (x, y) read back from an image's samples.
TRGBQuad SampleAt(const TPdfImage& image, int x, int y) {
    const int bits = image.bitsPerComponent * (image.colourSpace == TPdfColourSpace::Rgb ? 3 : 1);
    // Rows are padded to whole bytes: 13 two-bit samples are 26 bits and take 4 bytes.
    const size_t stride = (static_cast<size_t>(image.width) * bits + 7) / 8;
    const size_t bit = static_cast<size_t>(x) * bits;
    const uint8_t byte = image.samples[stride * y + bit / 8];
    // The first sample sits in the highest bits of its byte. For x = 5 at two bits, bit is 10, so
    // the sample is in byte 1 and is shifted down by 8 - 2 - 2 = 4. Depths of 1, 2, 4 and 8 divide
    // a byte evenly, so no sample straddles two.
    const unsigned value = (byte >> (8 - image.bitsPerComponent - bit % 8)) & ((1u << image.bitsPerComponent) - 1);
    if (image.colourSpace == TPdfColourSpace::Indexed) {
        // The palette holds red, green, blue triples while TRGBQuad starts with blue, so the order
        // is reversed here.
        return {image.palette[3 * value + 2], image.palette[3 * value + 1], image.palette[3 * value], 0};
    }
    // Stretches the sample to 0..255: a one-bit 1 becomes 255, and an eight-bit value stays as it
    // is.
    const uint8_t gray = static_cast<uint8_t>(value * 255 / ((1u << image.bitsPerComponent) - 1));
    return {gray, gray, gray, 0};
}

TEST(PdfImage, FewColoursAreKeptLosslesslyAndPhotosAsTheJpegSaveWritesThem) {
    // The initialisers run blue, green, red, reserved, so {0, 0, 200, 0} is red.
    const TRGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0}, gray{128, 128, 128, 0}, red{0, 0, 200, 0},
        teal{90, 120, 0, 0};
    struct TCase {
        const char* what;
        TBitmap picture;
        TMetadataBlock profile;
        TPdfColourSpace space;
        int bits;
        bool keepsProfile;
    };
    std::vector<TRGBQuad> grays;
    for (int level = 0; level < 256; ++level) grays.push_back({uint8_t(level), uint8_t(level), uint8_t(level), 0});
    // The choice depends on both colours and profile. An RGB profile describes three components,
    // so it cannot be attached to one-component gray samples; those grays go through a palette of
    // RGB entries instead. Two palette entries need one-bit indices, three need two bits. The
    // width of 13 leaves rows ending inside a byte, which puts the row padding to the test as
    // well.
    const TCase cases[] = {
        {"black and white: one bit, no profile needed", Filled(13, 5, {black, white}), Profile("RGB "),
         TPdfColourSpace::Gray, 1, false},
        {"grays without a profile", Filled(13, 5, {black, gray, white}), nullptr, TPdfColourSpace::Gray, 8, false},
        {"grays with a gray profile", Filled(13, 5, {gray, white}), Profile("GRAY"), TPdfColourSpace::Gray, 8, true},
        {"grays with an RGB profile go through a palette", Filled(13, 5, {gray, white}), Profile("RGB "),
         TPdfColourSpace::Indexed, 1, true},
        {"three colours: two-bit indices", Filled(13, 5, {red, white, teal}), Profile("RGB "),
         TPdfColourSpace::Indexed, 2, true},
        {"all 256 grays, in a 17-pixel-wide picture", Filled(17, 16, grays), nullptr, TPdfColourSpace::Gray, 8, false},
    };
    for (const TCase& c : cases) {
        TPictureMetadata metadata;
        metadata.iccProfile = c.profile;
        const TPdfImage image = MakePdfImage(c.picture, metadata);
        EXPECT_EQ(image.coding, TPdfImageCoding::Lossless) << c.what;
        EXPECT_EQ(image.colourSpace, c.space) << c.what;
        EXPECT_EQ(image.bitsPerComponent, c.bits) << c.what;
        EXPECT_EQ(image.iccProfile != nullptr, c.keepsProfile) << c.what;
        for (int y = 0; y < c.picture.Height(); ++y) {
            for (int x = 0; x < c.picture.Width(); ++x) {
                // Comparing decoded pixels proves the coding lossless without fixing how the
                // palette is ordered. ASSERT stops at the first wrong pixel instead of reporting
                // hundreds.
                ASSERT_EQ(SampleAt(image, x, y), c.picture.Pixel(x, y)) << c.what << " at " << x << "," << y;
            }
        }
    }

    // 257 colours: a JPEG, the very bytes the JPEG save writes, profile and all.
    std::vector<TRGBQuad> many = grays;
    // Red is the 257th colour, one more than an eight-bit index can tell apart.
    many.push_back(red);
    // The picture must be large enough for the pattern to reach index 256: here 7x + 3y runs up to
    // 360, and red first matters at places such as x = 34, y = 6. A much smaller picture would
    // hold fewer colours and be kept losslessly.
    const TBitmap photo = Filled(40, 30, many);
    TPictureMetadata metadata;
    metadata.iccProfile = Profile("RGB ");
    const TPdfImage image = MakePdfImage(photo, metadata);
    EXPECT_EQ(image.coding, TPdfImageCoding::Jpeg);
    EXPECT_EQ(image.colourSpace, TPdfColourSpace::Rgb);
    EXPECT_EQ(image.samples, WriteJpeg(photo, metadata));
    EXPECT_EQ(image.iccProfile, metadata.iccProfile);
    // A gray profile cannot describe RGB samples.
    metadata.iccProfile = Profile("GRAY");
    EXPECT_EQ(MakePdfImage(photo, metadata).iccProfile, nullptr);
}

// The pages read from bytes, which must outlive pdf: qpdf reads objects from them when asked.
std::vector<QPDFPageObjectHelper> PagesOf(QPDF& pdf, const std::vector<uint8_t>& bytes) {
    pdf.processMemoryFile("test", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The helpers refer to objects owned by pdf, so pdf must outlive them too.
    std::vector<QPDFPageObjectHelper> pages;
    for (const QPDFObjectHandle& page : pdf.getAllPages()) pages.emplace_back(page);
    return pages;
}

// The pixel width of the page's first image, by which the tests recognise a page. The page must
// have an image, as begin() is dereferenced unchecked.
int ImageWidth(QPDFPageObjectHelper& page) {
    return static_cast<int>(page.getImages().begin()->second.getDict().getKey("/Width").getIntValue());
}

TEST(PdfDocument, PagesComeInOrderShareAProfileAndAreAddedAfterTheLast) {
    TPictureMetadata metadata;
    metadata.iccProfile = Profile("RGB ");
    const TRGBQuad red{0, 0, 200, 0}, white{255, 255, 255, 0};
    std::vector<TPdfPage> pages;
    // The widths are distinct and unsorted, so pages reordered on the way would show up.
    for (int width : {30, 20, 40}) pages.push_back(MakePdfPage(Filled(width, 10, {red, white}), metadata));
    const std::vector<uint8_t> document = WritePdfDocument(pages, {"Stack 文件"});

    QPDF pdf;
    std::vector<QPDFPageObjectHelper> read = PagesOf(pdf, document);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(ImageWidth(read[0]), 30);
    EXPECT_EQ(ImageWidth(read[1]), 20);
    EXPECT_EQ(ImageWidth(read[2]), 40);
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Stack 文件");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), PdfProducer());
    EXPECT_TRUE(info.getKey("/CreationDate").isString());
    // Item 1 of the /Indexed array is its base colour space, and item 1 of that /ICCBased array is
    // the profile stream. Equal object numbers mean that the pages point at one stored profile,
    // not at equal copies.
    auto profileOf = [](QPDFPageObjectHelper& page) {
        // /Indexed /ICCBased stream
        return page.getImages().begin()->second.getDict().getKey("/ColorSpace").getArrayItem(1).getArrayItem(1).getObjGen();
    };
    EXPECT_EQ(profileOf(read[0]), profileOf(read[2]));

    // The added page comes with another title, which must not replace the one the document already
    // has; the checks below expect the old title and a new /ModDate.
    const std::vector<uint8_t> longer =
        AppendPdfPage(document, MakePdfPage(Filled(50, 10, {red, white}), {}), {"another title"});
    QPDF again;
    read = PagesOf(again, longer);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(ImageWidth(read[0]), 30);
    EXPECT_EQ(ImageWidth(read[3]), 50);
    QPDFObjectHandle kept = again.getTrailer().getKey("/Info");
    EXPECT_EQ(kept.getKey("/Title").getUTF8Value(), "Stack 文件");
    EXPECT_TRUE(kept.getKey("/ModDate").isString());
}

TEST(PdfDocument, WhatIsNoPdfIsRefused) {
    const TPdfPage page = MakePdfPage(Filled(4, 4, {{0, 0, 0, 0}}), {});
    const std::vector<uint8_t> noPdf = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    // rfind with position 0 can match nowhere but at the start, so this tests for a prefix. The
    // detail after the bracket is left open.
    EXPECT_EQ(ErrorOf([&] { AppendPdfPage(noPdf, page, {}); }).rfind("PDF document is not valid (", 0), 0u);
    std::vector<uint8_t> cut = WritePdfDocument({page}, {});
    // The first third lacks the end of the file, where a PDF says how to find its cross-reference
    // data.
    cut.resize(cut.size() / 3);
    EXPECT_EQ(ErrorOf([&] { AppendPdfPage(cut, page, {}); }).rfind("PDF document is not valid (", 0), 0u);
}

// Damage qpdf would patch over is refused too: the document is written anew whole, and what qpdf
// makes of a lost cross-reference table or an unreadable object need not be what was there.
TEST(PdfDocument, DamageIsRefusedEvenWhereQpdfCouldRepairIt) {
    const TPdfPage page = MakePdfPage(Filled(4, 4, {{0, 0, 0, 0}}), {});
    const std::vector<uint8_t> document = WritePdfDocument({page, page}, {});
    // The same document with a plain cross-reference table, which qpdf can rebuild when lost.
    QPDF pdf;
    pdf.processMemoryFile("PDF", reinterpret_cast<const char*>(document.data()), document.size());
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Without object streams qpdf writes a plain table and leaves objects as readable "4 0 obj"
    // text, which the edits below rely on.
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    const std::string plain(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    // The undamaged rewrite must be accepted first; otherwise the refusals below could come from
    // the rewriting rather than from the damage.
    ASSERT_NO_THROW(AppendPdfPage({reinterpret_cast<const uint8_t*>(plain.data()), plain.size()}, page, {}));

    std::string moved = plain;
    // The offset of the cross-reference table follows this ten-character keyword; the last
    // occurrence is the one a reader uses.
    const size_t start = moved.rfind("startxref\n") + 10;
    // Changes the offset's first digit to another nonzero digit, 1 to 2 or 9 to 1. It stays a
    // well-formed number of the same length but points elsewhere.
    moved[start] = moved[start] == '9' ? '1' : static_cast<char>(moved[start] + 1);
    std::string broken = plain;
    // The leading newline keeps the search from matching inside a longer number such as 14.
    const size_t object = broken.find("\n4 0 obj");
    ASSERT_NE(object, std::string::npos);
    // Overwrites the object number in place, so the table's offsets still hold but object 4's
    // header can no longer be read.
    broken[object + 1] = 'X';
    for (const std::string& damaged : {moved, broken}) {
        const std::vector<uint8_t> bytes(damaged.begin(), damaged.end());
        EXPECT_EQ(ErrorOf([&] { AppendPdfPage(bytes, page, {}); }).rfind("PDF document is not valid (", 0), 0u);
    }
}

TEST(PdfFiles, APageIsAddedToTheDocumentOnDiskWhichIsMadeWhenMissing) {
    ScratchFolder folder;
    const std::string path = folder / "notes.pdf";
    const TRGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
    // The first call finds no file and makes it; the next two add to what is there.
    for (int width : {30, 20, 40}) AddPictureToPdf(Filled(width, 10, {black, white}), {}, path);
    // qpdf reads lazily from the bytes it is given, so they must outlive the pages read.
    const std::vector<uint8_t> written = ReadBytes(path);
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> read = PagesOf(pdf, written);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(ImageWidth(read[0]), 30);
    EXPECT_EQ(ImageWidth(read[2]), 40);
    // The title comes from the file name without its extension.
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "notes");

    // A file that is no PDF stays as it was.
    const std::string notPdf = folder / "picture.pdf";
    WriteBytes(notPdf, {'G', 'I', 'F', '8', '9', 'a'});
    EXPECT_EQ(ErrorOf([&] { AddPictureToPdf(Filled(5, 5, {black}), {}, notPdf); }).rfind("PDF document is not valid", 0), 0u);
    EXPECT_EQ(ReadBytes(notPdf), (std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
    // An empty bitmap is refused with this exact message, even though the document at path could
    // take another page.
    EXPECT_EQ(ErrorOf([&] { AddPictureToPdf(TBitmap(), {}, path); }), "没有可保存的图像");
}

}  // namespace
}  // namespace imgrectify
