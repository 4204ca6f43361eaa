// straighten INPUT OUTPUT: the written file holds exactly the engine's result.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CliTestSupport.h"
#include "document/StraightenStep.h"
#include "engine/StraightenRegion.h"
#include "picture/Codecs.h"
#include "picture/PictureFiles.h"
#include "picture/PictureMetadata.h"

namespace imgrectify::testing {
namespace {

// The page's corners as a drag up and to the left leaves them: bottom-right, bottom-left,
// top-left, top-right. Straightening must order them first.
const std::array<TPoint, 4> kDraggedUpLeft = {kSamplePageCorners[2], kSamplePageCorners[3],
                                              kSamplePageCorners[0], kSamplePageCorners[1]};

// One output kind: the extension of output makes the tool choose the format, and encode is the
// encoder the test itself applies to the expected picture. Only where lossless is true can the
// decoded pixels be compared.
struct TFormatCase {
    std::string output;
    std::vector<uint8_t> (*encode)(const TBitmap&);
    bool lossless;
};

TEST(Straighten, EachOutputFormatHoldsTheEnginesResult) {
    TTempFolder dir;
    const auto input = MakeSampleFile(dir.Path(), "page.bmp");
    // EngineResult orders the corners here because keepOrder is left false, so the tool has to
    // order the dragged corners in the same way to match.
    const TBitmap expected = EngineResult(LoadPictureFromFile(input), kDraggedUpLeft);
    ASSERT_FALSE(expected.Empty());

    const std::vector<TFormatCase> cases = {
        {"straight.bmp", WriteBmp, true}, {"straight.png", WritePng, true}, {"straight.jpg", WriteJpeg, false},
        {"straight.webp", WriteWebp, false}};
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.output);
        const TRunResult run =
            RunCli({"straighten", "page.bmp", c.output, "--corners", CornerArgument(kDraggedUpLeft)}, dir.Path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.output + "\n");
        EXPECT_EQ(run.err, "");
        // Comparing bytes checks the lossy formats as strictly as the others: both sides encode
        // the same pixels with the same encoder, so one differing pixel before encoding can show,
        // although JPEG and WebP do not decode to the exact input.
        EXPECT_EQ(ReadFileBytes(dir / c.output), c.encode(expected));

        const TBitmap readBack = LoadPictureFromFile((dir / c.output).string());
        EXPECT_EQ(readBack.Width(), expected.Width());
        EXPECT_EQ(readBack.Height(), expected.Height());
        EXPECT_EQ(readBack.PixelFormat(), TPixelFormat::pf24bit);
        if (c.lossless) {
            EXPECT_TRUE(SamePixels(readBack, expected));
        }
    }
}

TEST(Straighten, KeepOrderUsesTheCornersAsGiven) {
    TTempFolder dir;
    const auto input = MakeSampleFile(dir.Path(), "page.png");
    const TBitmap source = LoadPictureFromFile(input);
    // Top-right, top-left, bottom-left, bottom-right: ordering turns it upright, keeping the
    // order mirrors it.
    const std::array<TPoint, 4> mirrored = {kSamplePageCorners[1], kSamplePageCorners[0],
                                            kSamplePageCorners[3], kSamplePageCorners[2]};
    const std::string corners = CornerArgument(mirrored);

    // Both runs get the same mirrored corners and differ only in --keep-order, so a difference
    // between the two files comes from that option.
    ASSERT_EQ(RunCli({"straighten", "page.png", "kept.png", "--corners", corners, "--keep-order"}, dir.Path()).exitCode, 0);
    ASSERT_EQ(RunCli({"straighten", "page.png", "ordered.png", "--corners", corners}, dir.Path()).exitCode, 0);

    const TBitmap kept = LoadPictureFromFile((dir / "kept.png").string());
    const TBitmap ordered = LoadPictureFromFile((dir / "ordered.png").string());
    EXPECT_TRUE(SamePixels(kept, EngineResult(source, mirrored, true)));
    // Sorting the mirrored corners must give back kSamplePageCorners. They are passed with
    // keepOrder true, so this expectation does not itself depend on the engine's ordering step.
    EXPECT_TRUE(SamePixels(ordered, EngineResult(source, kSamplePageCorners, true)));
    // Without this check the test could not tell whether the sample picture shows a mirroring at
    // all.
    EXPECT_FALSE(SamePixels(kept, ordered));
}

TEST(Straighten, RotateTurnsTheResultClockwise) {
    TTempFolder dir;
    const auto input = MakeSampleFile(dir.Path(), "page.png");
    const TBitmap upright = EngineResult(LoadPictureFromFile(input), kSamplePageCorners);
    for (const int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const std::string output = "turned" + std::to_string(degrees) + ".png";
        ASSERT_EQ(RunCli({"straighten", "page.png", output, "--corners", CornerArgument(kSamplePageCorners),
                          "--rotate", std::to_string(degrees)},
                         dir.Path())
                      .exitCode,
                  0);
        const TBitmap turned = LoadPictureFromFile((dir / output).string());
        // TurnedClockwise counts quarter turns, so 270 degrees becomes 3.
        EXPECT_TRUE(SamePixels(turned, TurnedClockwise(upright, degrees / 90)));
        // A half turn keeps the width and height, so for 180 only the pixels can show that the
        // option had an effect.
        EXPECT_FALSE(SamePixels(turned, upright));
    }
}

TEST(Straighten, CornersOutsideThePictureGiveWhiteThere) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "page.bmp");
    // The outline is 520 by 380 around the 480 by 360 sample: 20 pixels beyond it at the left and
    // right, 10 above and below. The first row of the result therefore lies wholly above the
    // picture.
    const std::array<TPoint, 4> around = {TPoint{-20, -10}, TPoint{500, -10}, TPoint{500, 370}, TPoint{-20, 370}};
    const TRunResult run = RunCli({"straighten", "page.bmp", "around.bmp", "--corners", CornerArgument(around)}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const TBitmap result = LoadPictureFromFile((dir / "around.bmp").string());
    EXPECT_TRUE(SamePixels(result, EngineResult(LoadPictureFromFile((dir / "page.bmp").string()), around)));
    // The comparison with the engine would also hold if tool and engine agreed on another fill
    // colour. This row, three bytes of 255 for each pixel, pins the colour to white.
    const uint8_t* top = result.ConstScanLine(0);
    EXPECT_EQ(std::vector<uint8_t>(top, top + 3 * result.Width()), std::vector<uint8_t>(3 * result.Width(), 255));
}

// The name is completed by the save rules and the completed name is what gets printed; "--"
// lets a file name start with a dash; "--corners=..." is the same as "--corners ...".
TEST(Straighten, PrintsTheNameWrittenAndTakesEveryArgumentForm) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "-page.bmp");
    const std::string corners = CornerArgument(kSamplePageCorners);
    // Here the option stands before "--", so it is still read as an option, while "-page.bmp"
    // after it is taken as a file. "result" has no extension and comes back as "result.bmp".
    const TRunResult run = RunCli({"straighten", "--corners=" + corners, "--", "-page.bmp", "result"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "result.bmp\n");
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"-page.bmp", "result.bmp"}));

    // With "--" in front, all four words that follow are file names and no corners are given, so
    // the command is refused with exit status 2, not the 1 of a picture that fails.
    const TRunResult upper = RunCli({"straighten", "--", "-page.bmp", "UPPER.PNG", "--corners", corners}, dir.Path());
    EXPECT_EQ(upper.exitCode, 2) << "after --, \"--corners\" is a file name";
}

// A colour profile too large to keep is left out of the result, and the user is told so, in
// single and in batch mode.
TEST(Straighten, ProfileTooLargeToKeepIsNamedOnStandardError) {
    TTempFolder dir;
    // The size is 1048576 + 200 = 1048776 bytes, just past the limit that the note quotes.
    // Changing it means changing the numbers in the note too.
    std::vector<uint8_t> profile((size_t{1} << 20) + 200, 0x33);
    const auto size = static_cast<uint32_t>(profile.size());
    // An ICC profile starts with its own size, highest byte first: 1048776 is 0x001000C8, so the
    // bytes become 0x00, 0x10, 0x00, 0xC8. The next lines fill in the class and colour spaces at
    // 12, the signature at 36 and a tag count of zero at 128.
    for (int i = 0; i < 4; ++i) profile[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    std::copy_n("mntrRGB XYZ ", 12, profile.begin() + 12);
    std::copy_n("acsp", 4, profile.begin() + 36);
    std::fill_n(profile.begin() + 128, 4, 0);
    TPictureMetadata metadata;
    // The field is set directly, not through SetIccProfile as the PDF test does, so the profile
    // reaches the save without passing through that call.
    metadata.iccProfile = std::make_shared<const std::vector<uint8_t>>(profile);
    SavePictureToFile(LoadPictureFromFile(MakeSampleFile(dir.Path(), "page.bmp")), (dir / "photo.jpg").string(),
                      metadata);
    std::filesystem::create_directory(dir / "out");
    const std::string note =
        "photo.jpg: The colour profile (1048776 bytes) is larger than 1048576 bytes and is left out\n";
    const std::string corners = CornerArgument(kSamplePageCorners);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"photo.jpg", "one.jpg"},
                                                 std::vector<std::string>{"--out-dir", "out", "photo.jpg"}}) {
        std::vector<std::string> all{"straighten", "--corners", corners};
        all.insert(all.end(), args.begin(), args.end());
        const TRunResult run = RunCli(all, dir.Path());
        // Leaving out the profile is only a note: the run still succeeds. Since the whole of
        // stderr is compared, the note must appear exactly once and nothing may come with it, in
        // either mode.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, note);
    }
}

}  // namespace
}  // namespace imgrectify::testing

namespace imgrectify::testing {
namespace {

// The filter and size options reach the engine unchanged, in single and in batch mode; decimal
// corners are taken by the smooth filters.
TEST(Straighten, FilterAndSizeOptionsGiveTheEnginesResult) {
    TTempFolder dir;
    const TBitmap source = LoadPictureFromFile(MakeSampleFile(dir.Path(), "page.bmp").string());
    // The same corners are written twice, as numbers for the engine and as text for the tool, and
    // the two must be changed together. Each decimal is a multiple of a quarter, which floating
    // point holds exactly, so reading the text loses nothing.
    const std::array<TPointF, 4> corners{{{90.5, 60.25}, {400, 100}, {380.75, 300}, {70, 280.5}}};
    const std::string cornerText = "90.5,60.25,400,100,380.75,300,70,280.5";
    const struct {
        std::vector<std::string> options;
        TResampleFilter filter;
        TSizing sizing;
        // Without a size option the result follows the longer edge of each opposite pair: the top
        // edge spans 309.5 by 39.75, about 312.0 long, and the left one 20.5 by 220.25, about
        // 221.2, giving 312 x 221. With 3:2 the width stays and the height becomes 312 / 1.5 =
        // 208.
        int width, height;  // 0: not checked
    } cases[] = {
        {{"--resample", "lanczos"}, TResampleFilter::Lanczos, {}, 312, 221},
        {{"--resample=cubic", "--size", "160x100"}, TResampleFilter::Cubic, {TAspectMode::Size, 1, 160, 100, {}}, 160, 100},
        {{"--resample", "linear", "--aspect", "3:2"}, TResampleFilter::Linear, {TAspectMode::Fixed, 1.5, 0, 0, {}}, 312, 208},
        {{"--resample", "lanczos", "--aspect", "camera"}, TResampleFilter::Lanczos, {TAspectMode::Camera, 1, 0, 0, {}}, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"straighten", "page.bmp", "out.bmp", "--corners", cornerText};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The last argument is a different option value in each case, so it is enough to tell
        // which one failed.
        SCOPED_TRACE(args.back());
        const TRunResult run = RunCli(args, dir.Path());
        // Each case writes the same out.bmp. Going on after a failed run could compare the picture
        // left by the case before.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        TBitmap expected;
        // Sort matches the tool's behaviour without --keep-order. The camera case has no fixed
        // size to check, but its pixels, and with them its size, must still equal this result.
        StraightenRegion(source, corners, expected, TCornerOrder::Sort, {c.filter, c.sizing}, 1);
        const TBitmap written = LoadPictureFromFile((dir / "out.bmp").string());
        EXPECT_TRUE(SamePixels(written, expected));
        if (c.width) {
            EXPECT_EQ(written.Width(), c.width);
        }
        if (c.height) {
            EXPECT_EQ(written.Height(), c.height);
        }
    }
    // Batch mode takes the same options.
    std::filesystem::create_directory(dir / "out");
    // Here the options come before the input, and the result keeps the input's name inside the
    // folder given by --out-dir.
    const TRunResult batch = RunCli({"straighten", "--corners", cornerText, "--resample", "cubic", "--size", "160x100",
                                     "--out-dir", "out", "page.bmp"},
                                    dir.Path());
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    TBitmap expected;
    StraightenRegion(source, corners, expected, TCornerOrder::Sort,
                     {TResampleFilter::Cubic, {TAspectMode::Size, 1, 160, 100, {}}}, 1);
    EXPECT_TRUE(SamePixels(LoadPictureFromFile((dir / "out" / "page.bmp").string()), expected));
}

// The defaults spelled out give the same bytes as no options.
TEST(Straighten, ExactAndEdgesAreTheDefaults) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "page.bmp");
    const std::string corners = CornerArgument(kSamplePageCorners);
    ASSERT_EQ(RunCli({"straighten", "page.bmp", "plain.bmp", "--corners", corners}, dir.Path()).exitCode, 0);
    ASSERT_EQ(RunCli({"straighten", "page.bmp", "spelled.bmp", "--corners", corners, "--resample", "exact", "--aspect",
                      "edges"},
                     dir.Path())
                  .exitCode,
              0);
    // The files are compared as bytes, so header fields count as well as pixels.
    EXPECT_EQ(ReadFileBytes(dir / "spelled.bmp"), ReadFileBytes(dir / "plain.bmp"));
}

}  // namespace
}  // namespace imgrectify::testing
