// The document: the one straightening step with its lens rule, turns, and what saving and undo
// take from it.
#include <gtest/gtest.h>

#include <cstring>

#include "document/PictureDocument.h"
#include "picture/MetadataFiles.h"
#include "support/CoordinatePicture.h"

using namespace imgrectify;
using imgrectify::testing::CoordinatePicture;

namespace {

// Pixel (x, y) of picture as its three bytes.
uint32_t PixelAt(const TBitmap& picture, int x, int y) {
    const uint8_t* p = picture.ConstScanLine(y) + 3 * x;
    return p[0] | p[1] << 8 | p[2] << 16;
}

TPictureMetadata WithLens(int focalLength35mm) {
    testfiles::TExifRecipe exif;
    exif.focalLength35mm = focalLength35mm;
    TPictureMetadata metadata;
    metadata.SetExif(testfiles::MakeExif(exif));
    return metadata;
}

// A trapezoid with parallel top and bottom: the outline cannot tell the lens, so the one the size
// estimate takes shows in the result's height.
const std::array<TPointF, 4> kTrapezoid{{{40, 10}, {160, 10}, {180, 120}, {20, 120}}};

int CameraHeight(const TBitmap& source, std::optional<double> lens) {
    TBitmap output;
    StraightenRegion(source, kTrapezoid, output, TCornerOrder::Sort,
                     {TResampleFilter::Exact, {TAspectMode::Camera, 1, 0, 0, lens}});
    return output.Height();
}

TStraightening CameraChoices(std::optional<double> lens = std::nullopt) {
    TStraightening choices;
    choices.options.sizing.mode = TAspectMode::Camera;
    choices.options.sizing.focalLength35mm = lens;
    return choices;
}

}  // namespace

TEST(StraightenStep, TurnsMovePixelsClockwise) {
    const TBitmap source = CoordinatePicture(5, 3);
    struct TCase {
        int turns;
        int width, height;
        // Where source pixel (x, y) lands.
        int (*toX)(int x, int y);
        int (*toY)(int x, int y);
    };
    const TCase cases[] = {
        {0, 5, 3, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {1, 3, 5, [](int, int y) { return 2 - y; }, [](int x, int) { return x; }},
        {2, 5, 3, [](int x, int) { return 4 - x; }, [](int, int y) { return 2 - y; }},
        {3, 3, 5, [](int, int y) { return y; }, [](int x, int) { return 4 - x; }},
        {-1, 3, 5, [](int, int y) { return y; }, [](int x, int) { return 4 - x; }},
        {5, 3, 5, [](int, int y) { return 2 - y; }, [](int x, int) { return x; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.turns);
        const TBitmap turned = TurnedClockwise(source, c.turns);
        ASSERT_EQ(turned.Width(), c.width);
        ASSERT_EQ(turned.Height(), c.height);
        ASSERT_EQ(turned.PixelFormat(), TPixelFormat::pf24bit);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(turned, c.toX(x, y), c.toY(x, y)), PixelAt(source, x, y));
    }
}

// The window's Correct and the command line's straighten take the lens by one rule: the photo's
// own where the choices name none, none once the picture is no longer the photo as taken.
TEST(StraightenStep, ThePhotosLensOnlyForThePhotoAsTaken) {
    const TBitmap source = CoordinatePicture(200, 150);
    const int told50 = CameraHeight(source, 50.0), told18 = CameraHeight(source, 18.0),
              assumed = CameraHeight(source, std::nullopt);
    ASSERT_NE(told50, assumed);
    ASSERT_NE(told18, told50);

    TPictureDocument photo;
    photo.Open({source, WithLens(50)}, "photo.jpg");
    photo.SetChoices(CameraChoices());
    EXPECT_EQ(photo.Straighten(kTrapezoid, TCornerOrder::Sort).picture.Height(), told50);
    photo.SetChoices(CameraChoices(18.0));  // a lens the choices name wins
    EXPECT_EQ(photo.Straighten(kTrapezoid, TCornerOrder::Sort).picture.Height(), told18);

    photo.SetChoices(CameraChoices());
    photo.Turn(4);  // a new picture, though its pixels are the same
    EXPECT_FALSE(photo.PhotoAsTaken());
    EXPECT_EQ(photo.Straighten(kTrapezoid, TCornerOrder::Sort).picture.Height(), assumed);

    TPictureDocument plain;
    plain.Open({source, {}}, "plain.png");
    plain.SetChoices(CameraChoices());
    EXPECT_EQ(plain.Straighten(kTrapezoid, TCornerOrder::Sort).picture.Height(), assumed);
}

// The clean-up works on the upright result and the turn comes last, so a turned result is the
// unturned one turned pixel for pixel, in the pixel format the clean-up gives.
TEST(StraightenStep, TheResultIsCleanedUpThenTurned) {
    const TBitmap source = CoordinatePicture(200, 150);
    TPictureDocument document;
    document.Open({source, {}}, "a.png");
    const TBitmap upright = document.Straighten(kTrapezoid, TCornerOrder::Sort).picture;
    struct TCase {
        TEnhancement enhancement;
        int quarterTurns;
    };
    for (const TCase c : {TCase{TEnhancement::None, 3}, TCase{TEnhancement::Gray, 1}, TCase{TEnhancement::Bw, 3},
                          TCase{TEnhancement::Document, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.enhancement) * 10 + c.quarterTurns);
        TStraightening choices;
        choices.enhancement = c.enhancement;
        choices.quarterTurns = c.quarterTurns;
        document.SetChoices(choices);
        const TBitmap result = document.Straighten(kTrapezoid, TCornerOrder::Sort).picture;
        const TBitmap expected = TurnedClockwise(Enhance(upright, c.enhancement), c.quarterTurns);
        ASSERT_EQ(result.PixelFormat(), expected.PixelFormat());
        ASSERT_EQ(result.Width(), expected.Width());
        ASSERT_EQ(result.Height(), expected.Height());
        ASSERT_NE(result.Width(), upright.Width());  // every case here turns
        const size_t rowBytes = (size_t(result.Width()) * size_t(BitsPerPixel(result.PixelFormat())) + 7) / 8;
        for (int y = 0; y < result.Height(); ++y)
            ASSERT_EQ(0, std::memcmp(result.ConstScanLine(y), expected.ConstScanLine(y), rowBytes)) << y;
    }
}

TEST(PictureDocument, SavingAndUndoFollowTheFile) {
    TPictureMetadata metadata = WithLens(50);
    metadata.orientation = 1;
    metadata.bmp = TBmpFileInfo{};
    TPictureDocument document;
    document.Open({CoordinatePicture(20, 10), metadata}, "/photos/a.bmp");
    EXPECT_FALSE(document.Modified());
    EXPECT_TRUE(document.MetadataToSave().bmp.has_value());  // as it came: all of it
    const TDocumentState opened = document.State();

    document.Turn(1);
    EXPECT_TRUE(document.Modified());
    EXPECT_FALSE(document.MetadataToSave().bmp.has_value());  // new pixels: profile and camera data
    EXPECT_EQ(document.MetadataToSave().exif, metadata.exif);
    const TDocumentState turned = document.State();
    document.Saved(document.PictureId(), "/photos/b.png");
    EXPECT_FALSE(document.Modified());

    // Back to the picture before the turn: what the file b.png holds is still the turned one.
    document.Restore(opened);
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(document.Path(), "/photos/b.png");
    document.Restore(turned);
    EXPECT_FALSE(document.Modified());

    // Another file, then back to the first one's state: its own name and saved picture return.
    const TDocumentState first = document.State();
    document.Open({CoordinatePicture(8, 8), {}}, "/photos/c.png");
    document.Restore(first);
    EXPECT_EQ(document.Path(), "/photos/b.png");
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(document.Picture().Width(), 10);
}
