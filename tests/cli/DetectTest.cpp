// detect FILE... and straighten --corners auto: the page the detector finds, as a user sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "CliTestSupport.h"
#include "PageScene.h"
#include "detect/ConfidenceMeaning.h"
#include "detect/DetectPage.h"
#include "picture/PictureFiles.h"

namespace imgrectify::testing {
namespace {

// The detector's corners of the picture in path, as detect prints them.
std::string DetectedLine(const std::filesystem::path& path) {
    const auto outline = DetectPage(LoadPictureFromFile(path.string()));
    if (!outline) return "";
    std::string line = path.filename().string() + ":";
    for (int i = 0; i < 4; ++i) {
        char pair[64];
        std::snprintf(pair, sizeof pair, "%s%.2f,%.2f", i ? "," : " ", outline->corners[i].X, outline->corners[i].Y);
        line += pair;
    }
    return line + "\n";
}

std::array<TPoint, 4> RoundedDetectedCorners(const TBitmap& picture) {
    const auto outline = DetectPage(picture);
    std::array<TPoint, 4> corners{};
    for (int i = 0; outline && i < 4; ++i) {
        corners[i] = {static_cast<int32_t>(std::lround(outline->corners[i].X)),
                      static_cast<int32_t>(std::lround(outline->corners[i].Y))};
    }
    return corners;
}

// A page photo with known corners, a plain wall and the sample; the wall has no page.
struct TDetectFolder {
    TTempFolder dir;
    TPageScene scene = MakePageScene({.width = 900, .height = 700, .seed = 3});
    TDetectFolder() {
        SavePictureToFile(scene.picture, (dir / "photo.png").string());
        SavePictureToFile(BlankWallScene(400, 300, 1), (dir / "wall.png").string());
        MakeSampleFile(dir.Path(), "sample.bmp");
    }
};

TEST(Detect, PrintsEachPagesCornersAndNamesPicturesWithout) {
    TDetectFolder f;
    const TRunResult run = RunCli({"detect", "photo.png", "wall.png", "missing.png", "sample.bmp"}, f.dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    const std::string photo = DetectedLine(f.dir / "photo.png");
    const std::string sample = DetectedLine(f.dir / "sample.bmp");
    ASSERT_NE(photo, "");
    ASSERT_NE(sample, "");
    EXPECT_EQ(run.out, photo + sample);
    EXPECT_EQ(run.err, "wall.png: no page found\n"
                       "missing.png: " + LoadFailureText("missing.png") + "\n");
    // The photo's printed corners are its page's, in the order top-left, top-right,
    // bottom-right, bottom-left.
    std::array<TPagePoint, 4> printed;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "photo.png: %lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &printed[0].X,
                          &printed[0].Y, &printed[1].X, &printed[1].Y, &printed[2].X, &printed[2].Y,
                          &printed[3].X, &printed[3].Y),
              8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(printed[i].X, f.scene.corners[i].X, 2) << "corner " << i;
        EXPECT_NEAR(printed[i].Y, f.scene.corners[i].Y, 2) << "corner " << i;
    }
}

// --verbose keeps standard output as it is and tells on stderr, after each file's answer, the
// confidence against the threshold, or why there is no page.
TEST(Detect, VerboseTellsHowEachAnswerWasReached) {
    TDetectFolder f;
    const TRunResult plain = RunCli({"detect", "photo.png", "wall.png"}, f.dir.Path());
    const TRunResult verbose = RunCli({"detect", "--verbose", "photo.png", "wall.png"}, f.dir.Path());
    EXPECT_EQ(verbose.exitCode, 1);
    EXPECT_EQ(verbose.out, plain.out);
    const auto outline = DetectPage(LoadPictureFromFile((f.dir / "photo.png").string()));
    ASSERT_TRUE(outline);
    char confidence[32];
    std::snprintf(confidence, sizeof confidence, "%.2f", outline->confidence);
    const std::string photoLine = std::string("photo.png: confidence ") + confidence + " (threshold 0.47): edges ";
    EXPECT_EQ(verbose.err.rfind(photoLine, 0), 0u) << verbose.err;
    // The next line says what that confidence has meant on labelled photos.
    const TConfidenceBand& band = ConfidenceBandOf(outline->confidence);
    EXPECT_GE(outline->confidence, band.from);
    char meaning[160];
    std::snprintf(meaning, sizeof meaning,
                  "\nphoto.png: outlines of confidence %.2f to %.2f were the page %d times in %d on labelled photos",
                  band.from, band.to, band.right, band.returned);
    EXPECT_NE(verbose.err.find(meaning), std::string::npos) << verbose.err;
    const size_t wall = verbose.err.find("wall.png: no page found\nwall.png: ");
    ASSERT_NE(wall, std::string::npos) << verbose.err;
    const std::string why = verbose.err.substr(wall + std::string("wall.png: no page found\nwall.png: ").size());
    EXPECT_TRUE(why.rfind("no four lines make an outline", 0) == 0 || why.find("below the threshold 0.47") != std::string::npos)
        << why;
}

// A runner-up ranked above the answer lost to a rule, and --verbose names it: a sheet held before
// a window, outlined at first from the top of its print down, is grown to the whole sheet.
TEST(Detect, VerboseNamesTheRuleARunnerUpRankedHigherLostTo) {
    TTempFolder dir;
    const TBitmap window = MakePageScene({.width = 1000, .height = 750, .seed = 601, .window = true}).picture;
    SavePictureToFile(window, (dir / "window.png").string());
    TDetectionReport report;
    ASSERT_TRUE(DetectPage(LoadPictureFromFile((dir / "window.png").string()), report));
    ASSERT_TRUE(report.runnerUp);
    ASSERT_GT(report.runnerUp->rank, report.best->rank);
    const TRunResult run = RunCli({"detect", "--verbose", "window.png"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ranked higher, but the outline ranked highest was only part of a sheet whose sides run on "
                           "over the same paper, and the whole sheet was taken"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("ranked lower"), std::string::npos) << run.err;
}

TEST(Detect, StraightensTheDetectedPage) {
    TDetectFolder f;
    const TRunResult one = RunCli({"straighten", "photo.png", "page.png", "--corners", "auto"}, f.dir.Path());
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "page.png\n");
    const TBitmap source = LoadPictureFromFile((f.dir / "photo.png").string());
    const TBitmap expected = EngineResult(source, RoundedDetectedCorners(source));
    EXPECT_TRUE(SamePixels(LoadPictureFromFile((f.dir / "page.png").string()), expected));

    const TRunResult wall = RunCli({"straighten", "wall.png", "page2.png", "--corners", "auto"}, f.dir.Path());
    EXPECT_EQ(wall.exitCode, 1);
    EXPECT_EQ(wall.err, "no page found\n");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "page2.png"));

    std::filesystem::create_directory(f.dir / "out");
    const TRunResult batch =
        RunCli({"straighten", "--corners", "auto", "--out-dir", "out", "wall.png", "photo.png"}, f.dir.Path());
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.out, "out/photo.png\n");
    EXPECT_EQ(batch.err, "wall.png: no page found\n");
    EXPECT_TRUE(SamePixels(LoadPictureFromFile((f.dir / "out" / "photo.png").string()), expected));
    EXPECT_EQ(FolderEntries(f.dir / "out"), std::vector<std::string>{"photo.png"});
}

}  // namespace
}  // namespace imgrectify::testing
