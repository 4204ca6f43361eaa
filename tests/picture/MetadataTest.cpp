// What a picture file brings besides its pixels: the EXIF orientation applied at load, the
// profile and camera data carried to a save, and the EXIF block made fit for the saved pixels.
// Files are made by libjpeg, libpng, libtiff and libexif; what is written is read back with them.
#include <webp/demux.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LibraryMadeFiles.h"
#include "MetadataFiles.h"
#include "ScratchFolder.h"
#include "picture/Codecs.h"
#include "picture/PictureFiles.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

using namespace testfiles;

enum TCorner { TopLeft, TopRight, BottomRight, BottomLeft };

constexpr int kStoredWidth = 48;
constexpr int kStoredHeight = 32;
constexpr int kMark = 8;  // marks are blocks of 8 x 8, whole JPEG blocks

struct TRgb {
    uint8_t r, g, b;
};
constexpr TRgb kWhite{255, 255, 255};
constexpr TRgb kRed{230, 20, 20};
constexpr TRgb kGreen{20, 200, 20};

// Stored RGB samples: white, a red block in one corner and a green one in another.
std::vector<uint8_t> MarkedSamples(int width, int height, TCorner red, TCorner green) {
    std::vector<uint8_t> samples(static_cast<size_t>(width) * height * 3);
    auto inCorner = [&](int x, int y, TCorner corner) {
        const bool left = x < kMark;
        const bool right = x >= width - kMark;
        const bool top = y < kMark;
        const bool bottom = y >= height - kMark;
        switch (corner) {
            case TopLeft: return top && left;
            case TopRight: return top && right;
            case BottomRight: return bottom && right;
            case BottomLeft: return bottom && left;
        }
        return false;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const TRgb c = inCorner(x, y, red) ? kRed : inCorner(x, y, green) ? kGreen : kWhite;
            uint8_t* p = &samples[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return samples;
}

bool Near(const TRGBQuad& pixel, TRgb expected) {
    return std::abs(pixel.rgbRed - expected.r) < 40 && std::abs(pixel.rgbGreen - expected.g) < 40 &&
           std::abs(pixel.rgbBlue - expected.b) < 40;
}

// Where the corners that are seen at the top left (red) and top right (green) lie in the stored
// pixels, by the EXIF definition of each orientation (which sides the stored row 0 and column 0
// are seen as).
struct TOrientationCase {
    int orientation;
    TCorner storedRed;
    TCorner storedGreen;
    bool sidesSwapped;
};
constexpr TOrientationCase kOrientations[] = {
    {1, TopLeft, TopRight, false},     // row 0 top, column 0 left
    {2, TopRight, TopLeft, false},     // row 0 top, column 0 right
    {3, BottomRight, BottomLeft, false},  // row 0 bottom, column 0 right
    {4, BottomLeft, BottomRight, false},  // row 0 bottom, column 0 left
    {5, TopLeft, BottomLeft, true},    // row 0 left, column 0 top
    {6, BottomLeft, TopLeft, true},    // row 0 right, column 0 top
    {7, BottomRight, TopRight, true},  // row 0 right, column 0 bottom
    {8, TopRight, BottomRight, true},  // row 0 left, column 0 bottom
};

void ExpectUprightMarks(const TBitmap& picture, const TOrientationCase& c) {
    EXPECT_EQ(picture.Width(), c.sidesSwapped ? kStoredHeight : kStoredWidth);
    EXPECT_EQ(picture.Height(), c.sidesSwapped ? kStoredWidth : kStoredHeight);
    const int w = picture.Width();
    const int h = picture.Height();
    EXPECT_TRUE(Near(picture.Pixel(2, 2), kRed)) << "top left";
    EXPECT_TRUE(Near(picture.Pixel(w - 3, 2), kGreen)) << "top right";
    EXPECT_TRUE(Near(picture.Pixel(2, h - 3), kWhite)) << "bottom left";
    EXPECT_TRUE(Near(picture.Pixel(w - 3, h - 3), kWhite)) << "bottom right";
}

std::vector<uint8_t> MarkedJpeg(const TOrientationCase& c, const std::vector<uint8_t>& exif) {
    TJpegRecipe recipe{.width = kStoredWidth, .height = kStoredHeight};
    recipe.samples = MarkedSamples(kStoredWidth, kStoredHeight, c.storedRed, c.storedGreen);
    if (!exif.empty()) recipe.app1 = ExifApp1(exif);
    return MakeJpeg(recipe);
}

TEST(LoadPicture, JpegOfEachOrientationOpensUprightWithItsMarkedCornerAtTheTopLeft) {
    ScratchFolder folder;
    for (const ExifByteOrder order : {EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA}) {
        for (const TOrientationCase& c : kOrientations) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " order " << order);
            const std::string path = folder / "photo.jpg";
            WriteBytes(path, MarkedJpeg(c, MakeExif({.orientation = c.orientation, .order = order})));
            const TPictureFile file = LoadPicture(path);
            ExpectUprightMarks(file.picture, c);
            EXPECT_EQ(file.metadata.orientation, 1);
            EXPECT_EQ(file.picture.PixelFormat(), TPixelFormat::pf24bit);
        }
    }
}

TEST(LoadPicture, TiffAndPngOrientationsAreAppliedToo) {
    ScratchFolder folder;
    {
        const TOrientationCase& c = kOrientations[5];  // 6: a phone held upright
        TTiffPage page{.width = kStoredWidth, .height = kStoredHeight};
        page.samples = MarkedSamples(kStoredWidth, kStoredHeight, c.storedRed, c.storedGreen);
        page.orientation = c.orientation;
        WriteBytes(folder / "scan.tif", MakeTiff({page}));
        SCOPED_TRACE("TIFF");
        ExpectUprightMarks(LoadPictureFromFile(folder / "scan.tif"), c);
    }
    {
        const TOrientationCase& c = kOrientations[7];  // 8
        TPngRecipe recipe{.width = kStoredWidth, .height = kStoredHeight};
        recipe.rows = MarkedSamples(kStoredWidth, kStoredHeight, c.storedRed, c.storedGreen);
        recipe.exif = MakeExif({.orientation = c.orientation});
        WriteBytes(folder / "shot.png", MakePng(recipe));
        SCOPED_TRACE("PNG");
        ExpectUprightMarks(LoadPictureFromFile(folder / "shot.png"), c);
    }
}

// A JPEG without EXIF, with EXIF but no orientation, with an orientation out of range, or with a
// block libexif cannot read opens as stored.
TEST(LoadPicture, MissingOrInvalidOrientationLoadsAsStored) {
    ScratchFolder folder;
    const TOrientationCase& asStored = kOrientations[0];
    const std::vector<uint8_t> damaged = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    const std::vector<uint8_t> blocks[] = {
        {}, MakeExif({.make = "Maker"}), MakeExif({.orientation = 0x9}), MakeExif({.orientation = 0xFFFF}), damaged,
    };
    for (size_t i = 0; i < std::size(blocks); ++i) {
        SCOPED_TRACE(i);
        // Block 0 has no orientation tag at all; 0 would not be written.
        WriteBytes(folder / "a.jpg", MarkedJpeg(asStored, blocks[i]));
        TPictureFile file;
        ASSERT_NO_THROW(file = LoadPicture(folder / "a.jpg"));
        ExpectUprightMarks(file.picture, asStored);
    }
}

// An Orientation entry as a camera or editor may have written it, right or not.
struct TOrientationEntry {
    ExifIfd ifd;
    ExifFormat format;
    std::vector<unsigned> values;
};

std::vector<uint8_t> ExifWithOrientations(const std::vector<TOrientationEntry>& entries) {
    ExifData* data = exif_data_new();
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_MOTOROLA);
    SetExifAscii(data, EXIF_IFD_0, EXIF_TAG_MAKE, "Maker");
    for (const TOrientationEntry& wanted : entries) {
        ExifEntry* entry = NewExifEntry(data, wanted.ifd, EXIF_TAG_ORIENTATION);
        entry->format = wanted.format;
        entry->components = wanted.values.size();
        const unsigned valueSize = exif_format_get_size(wanted.format);
        entry->size = valueSize * static_cast<unsigned>(wanted.values.size());
        entry->data = static_cast<unsigned char*>(std::calloc(1, entry->size));
        for (size_t i = 0; i < wanted.values.size(); ++i) {
            if (wanted.format == EXIF_FORMAT_SHORT) {
                exif_set_short(entry->data + i * valueSize, EXIF_BYTE_ORDER_MOTOROLA, static_cast<ExifShort>(wanted.values[i]));
            } else {
                exif_set_long(entry->data + i * valueSize, EXIF_BYTE_ORDER_MOTOROLA, wanted.values[i]);
            }
        }
    }
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &saved, &size);
    exif_data_unref(data);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(saved, &std::free);
    return std::vector<uint8_t>(saved + 6, saved + size);
}

// Every Orientation entry of a block, read by libexif as it stands (nothing fixed or left out on
// the way).
std::vector<TOrientationEntry> OrientationEntries(const std::vector<uint8_t>& block) {
    ExifData* data = exif_data_new();
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    const std::vector<uint8_t> app1 = ExifApp1(block);
    exif_data_load_data(data, app1.data(), static_cast<unsigned>(app1.size()));
    std::vector<TOrientationEntry> found;
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
        ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], EXIF_TAG_ORIENTATION);
        if (entry == nullptr) continue;
        TOrientationEntry read{static_cast<ExifIfd>(ifd), entry->format, {}};
        for (unsigned long i = 0; i < entry->components; ++i) {
            read.values.push_back(entry->format == EXIF_FORMAT_LONG
                                      ? exif_get_long(entry->data + 4 * i, exif_data_get_byte_order(data))
                                      : exif_get_short(entry->data + 2 * i, exif_data_get_byte_order(data)));
        }
        found.push_back(read);
    }
    exif_data_unref(data);
    return found;
}

// Orientations stored as LONG, with two values, or also in the EXIF directory: the first image's
// orientation is read, and the saved result says orientation 1 once, in the first directory, as
// one SHORT (any other Orientation entry could turn the upright result again in other programs).
TEST(LoadPicture, OddlyStoredOrientationsAreReadAndSavedAsOneUprightEntry) {
    ScratchFolder folder;
    const TOrientationCase& turned = kOrientations[5];  // 6
    struct TCase {
        const char* name;
        std::vector<TOrientationEntry> entries;
        const TOrientationCase& expected;
    };
    const TCase cases[] = {
        {"also in the EXIF directory",
         {{EXIF_IFD_0, EXIF_FORMAT_SHORT, {6}}, {EXIF_IFD_EXIF, EXIF_FORMAT_SHORT, {6}}}, turned},
        {"two values", {{EXIF_IFD_0, EXIF_FORMAT_SHORT, {6, 3}}}, turned},
        {"LONG", {{EXIF_IFD_0, EXIF_FORMAT_LONG, {6}}}, turned},
        {"only in the EXIF directory", {{EXIF_IFD_EXIF, EXIF_FORMAT_SHORT, {6}}}, kOrientations[0]},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> block = ExifWithOrientations(c.entries);
        ASSERT_EQ(OrientationEntries(block).size(), c.entries.size());
        WriteBytes(folder / "photo.jpg", MarkedJpeg(c.expected, block));
        const TPictureFile file = LoadPicture(folder / "photo.jpg");
        ExpectUprightMarks(file.picture, c.expected);

        SavePictureToFile(file.picture, folder / "out.jpg", file.metadata.ForNewPixels());
        const std::vector<TOrientationEntry> saved = OrientationEntries(JpegExtras(ReadBytes(folder / "out.jpg")).exif);
        const bool hadFirst = c.entries.front().ifd == EXIF_IFD_0;
        ASSERT_EQ(saved.size(), hadFirst ? 1u : 0u);
        if (!hadFirst) continue;
        EXPECT_EQ(saved[0].ifd, EXIF_IFD_0);
        EXPECT_EQ(saved[0].format, EXIF_FORMAT_SHORT);
        EXPECT_EQ(saved[0].values, std::vector<unsigned>{1});
    }
}

// A palette PNG of 4 bits per pixel turned a quarter: the indices move, the palette stays.
TEST(LoadPicture, PalettePicturesTurnWithTheirIndices) {
    ScratchFolder folder;
    TPngRecipe recipe{.width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 4};
    recipe.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Stored rows: 1 2 3 / 0 0 1 (a row of three 4-bit indices takes two bytes).
    recipe.rows = {0x12, 0x30, 0x00, 0x10};
    recipe.exif = MakeExif({.orientation = 6});
    WriteBytes(folder / "p.png", MakePng(recipe));
    const TBitmap picture = LoadPictureFromFile(folder / "p.png");
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf4bit);
    ASSERT_EQ(picture.Width(), 2);
    ASSERT_EQ(picture.Height(), 3);
    // Turned clockwise: the stored bottom row becomes the left column, read top to bottom.
    const uint8_t expected[3][2] = {{0, 1}, {0, 2}, {1, 3}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            const TRGBQuad c = picture.Pixel(x, y);
            const png_color& p = recipe.palette[expected[y][x]];
            EXPECT_EQ(c.rgbRed, p.red) << x << "," << y;
            EXPECT_EQ(c.rgbGreen, p.green) << x << "," << y;
            EXPECT_EQ(c.rgbBlue, p.blue) << x << "," << y;
        }
    }
}

TBitmap Filled(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < picture.Stride(); ++i) picture.ScanLine(y)[i] = static_cast<uint8_t>(i * 7 + y);
    return picture;
}

TExifRecipe CameraExif() {
    TExifRecipe recipe;
    recipe.orientation = 6;
    recipe.make = "Maker";
    recipe.model = "Phone 12";
    recipe.dateTaken = "2024:05:06 07:08:09";
    recipe.focalLength35mm = 26;
    recipe.pixelWidth = kStoredWidth;
    recipe.pixelHeight = kStoredHeight;
    recipe.thumbnail = MakeJpeg({.width = 8, .height = 8, .samples = std::vector<uint8_t>(8 * 8 * 3, 128)});
    return recipe;
}

// The kept EXIF of a result of width x height: the camera data as it was, orientation 1, no
// thumbnail, the pixel size of the result.
void ExpectCameraDataFor(const std::vector<uint8_t>& block, unsigned width, unsigned height) {
    ASSERT_FALSE(block.empty());
    const TReadExif exif = ReadExif(block);
    EXPECT_EQ(exif.make, "Maker");
    EXPECT_EQ(exif.model, "Phone 12");
    EXPECT_EQ(exif.dateTaken, "2024:05:06 07:08:09");
    EXPECT_EQ(exif.orientation, 1u);
    EXPECT_FALSE(exif.hasThumbnail);
    EXPECT_FALSE(exif.hasSecondDirectory);
    EXPECT_EQ(exif.pixelWidth, width);
    EXPECT_EQ(exif.pixelHeight, height);
}

TEST(SavePictureToFile, NewPixelsKeepTheProfileAndCameraDataInJpegAndPng) {
    ScratchFolder folder;
    const std::vector<uint8_t> profile = MakeIccProfile(3000, 1);
    TJpegRecipe recipe{.width = kStoredWidth, .height = kStoredHeight};
    recipe.samples = MarkedSamples(kStoredWidth, kStoredHeight, TopLeft, TopRight);
    recipe.app1 = ExifApp1(MakeExif(CameraExif()));
    recipe.iccProfile = profile;
    WriteBytes(folder / "photo.jpg", MakeJpeg(recipe));
    const TPictureFile source = LoadPicture(folder / "photo.jpg");
    ASSERT_TRUE(source.metadata.iccProfile);
    EXPECT_EQ(*source.metadata.iccProfile, profile);
    EXPECT_EQ(source.metadata.FocalLength35mm(), 26.0);

    const TBitmap result = Filled(17, 11);
    const TPictureMetadata kept = source.metadata.ForNewPixels();
    SavePictureToFile(result, folder / "out.jpg", kept);
    const TJpegExtras jpeg = JpegExtras(ReadBytes(folder / "out.jpg"));
    EXPECT_EQ(jpeg.iccProfile, profile);
    EXPECT_EQ(jpeg.app1Segments, 1);
    ExpectCameraDataFor(jpeg.exif, 17, 11);

    SavePictureToFile(result, folder / "out.png", kept);
    const TPngExtras png = PngExtras(ReadBytes(folder / "out.png"));
    EXPECT_EQ(png.iccProfile, profile);
    ExpectCameraDataFor(png.exif, 17, 11);

    // PNG to PNG: what a PNG brings is kept as well.
    const TPictureFile fromPng = LoadPicture(folder / "out.png");
    ASSERT_TRUE(fromPng.metadata.exif);
    SavePictureToFile(Filled(5, 4), folder / "again.png", fromPng.metadata.ForNewPixels());
    const TPngExtras again = PngExtras(ReadBytes(folder / "again.png"));
    EXPECT_EQ(again.iccProfile, profile);
    ExpectCameraDataFor(again.exif, 5, 4);

    // BMP holds neither: the bytes are those of a picture without metadata.
    SavePictureToFile(result, folder / "out.bmp", kept);
    EXPECT_EQ(ReadBytes(folder / "out.bmp"), WriteBmp(result));
}

// A profile longer than one APP2 segment holds is split over several, which libjpeg joins again.
TEST(SavePictureToFile, LongProfileIsSplitOverJpegSegments) {
    ScratchFolder folder;
    TPictureMetadata metadata;
    const std::vector<uint8_t> profile = MakeIccProfile(200000, 3);
    metadata.SetIccProfile(profile);
    SavePictureToFile(Filled(9, 9), folder / "long.jpg", metadata);
    EXPECT_EQ(JpegExtras(ReadBytes(folder / "long.jpg")).iccProfile, profile);
    TJpegRecipe recipe{.width = 8, .height = 8, .samples = std::vector<uint8_t>(8 * 8 * 3, 90)};
    recipe.iccProfile = profile;
    WriteBytes(folder / "made.jpg", MakeJpeg(recipe));
    const TPictureFile read = LoadPicture(folder / "made.jpg");
    ASSERT_TRUE(read.metadata.iccProfile);
    EXPECT_EQ(*read.metadata.iccProfile, profile);
}

// Blocks beyond 1 MiB are left out; a block libexif cannot read is not written, and neither
// fails the load or the save.
TEST(PictureMetadata, OversizedOrDamagedBlocksAreDroppedWithoutFailing) {
    ScratchFolder folder;
    TJpegRecipe recipe{.width = 8, .height = 8, .samples = std::vector<uint8_t>(8 * 8 * 3, 90)};
    recipe.iccProfile = MakeIccProfile((size_t{1} << 20) + 4, 5);
    recipe.app1 = ExifApp1({'M', 'M', 0, 42, 0, 0, 0, 8, 0xFF, 0xFF});
    WriteBytes(folder / "big.jpg", MakeJpeg(recipe));
    TPictureFile read;
    ASSERT_NO_THROW(read = LoadPicture(folder / "big.jpg"));
    EXPECT_FALSE(read.metadata.iccProfile);
    EXPECT_EQ(MetadataLeftOut(read.metadata.ForNewPixels()),
              std::vector<std::string>{"The colour profile (1048580 bytes) is larger than 1048576 bytes and is left out"});
    ASSERT_TRUE(read.metadata.exif);  // kept as it came; only writing needs libexif to read it
    EXPECT_FALSE(read.metadata.FocalLength35mm());
    SavePictureToFile(read.picture, folder / "out.jpg", read.metadata);
    EXPECT_EQ(ReadBytes(folder / "out.jpg"), WriteJpeg(read.picture));
}

bool WebpHasProfile(const std::vector<uint8_t>& file) {
    const WebPData data{file.data(), file.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    const bool has = demux != nullptr && (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0;
    WebPDemuxDelete(demux);
    return has;
}

// A profile whose header or tag table is damaged is not carried into any result: other
// programs would misread the colours or refuse the file. A sound one with a tag is.
TEST(PictureMetadata, DamagedProfileIsLeftOutOfJpegAndWebpResults) {
    ScratchFolder folder;
    std::vector<uint8_t> sound = MakeIccProfile(400, 7);
    PutBigEndian32(sound, 128, 1);  // one tag: "desc" at 144, 20 bytes
    std::memcpy(&sound[132], "desc", 4);
    PutBigEndian32(sound, 136, 144);
    PutBigEndian32(sound, 140, 20);
    std::vector<uint8_t> badLength = sound;
    PutBigEndian32(badLength, 0, 4000);
    std::vector<uint8_t> noSignature = sound;
    std::memcpy(&noSignature[36], "xxxx", 4);
    std::vector<uint8_t> tagOutside = sound;
    PutBigEndian32(tagOutside, 140, 300);
    std::vector<uint8_t> tooManyTags = sound;
    PutBigEndian32(tooManyTags, 128, 0x10000000);
    const std::vector<uint8_t> shortHeader(sound.begin(), sound.begin() + 100);
    struct TCase {
        const char* name;
        const std::vector<uint8_t>& profile;
        bool kept;
    };
    const TCase cases[] = {{"sound", sound, true},
                           {"length not the profile's", badLength, false},
                           {"no acsp signature", noSignature, false},
                           {"tag beyond the end", tagOutside, false},
                           {"more tags than bytes", tooManyTags, false},
                           {"shorter than a header", shortHeader, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TJpegRecipe recipe{.width = 8, .height = 8, .samples = std::vector<uint8_t>(8 * 8 * 3, 90)};
        recipe.iccProfile = c.profile;
        WriteBytes(folder / "in.jpg", MakeJpeg(recipe));
        const TPictureFile read = LoadPicture(folder / "in.jpg");
        EXPECT_EQ(read.metadata.iccProfile != nullptr, c.kept);
        const TPictureMetadata kept = read.metadata.ForNewPixels();
        SavePictureToFile(read.picture, folder / "out.jpg", kept);
        SavePictureToFile(read.picture, folder / "out.webp", kept);
        EXPECT_EQ(JpegExtras(ReadBytes(folder / "out.jpg")).iccProfile, c.kept ? c.profile : std::vector<uint8_t>{});
        EXPECT_EQ(WebpHasProfile(ReadBytes(folder / "out.webp")), c.kept);
        EXPECT_TRUE(MetadataLeftOut(read.metadata).empty());
    }
}

TEST(PictureMetadata, FocalLengthIsReadFromTheExifBlock) {
    TPictureMetadata metadata;
    EXPECT_FALSE(metadata.FocalLength35mm());
    metadata.SetExif(MakeExif({.focalLength35mm = 0}));
    EXPECT_FALSE(metadata.FocalLength35mm());
    metadata.SetExif(MakeExif({.focalLength35mm = 52, .order = EXIF_BYTE_ORDER_MOTOROLA}));
    EXPECT_EQ(metadata.FocalLength35mm(), 52.0);
}

}  // namespace
}  // namespace imgrectify
