// straighten --out-dir DIR INPUT...: every input on its own, in parallel, as a serial run.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "FixtureFiles.h"
#include "picture/Codecs.h"
#include "picture/PictureFiles.h"

namespace imgrectify::testing {
namespace {

const std::string kCorners = CornerArgument(kSamplePageCorners);

// What "straighten INPUT OUTPUT" alone writes: the reference for a batch's files.
std::vector<uint8_t> SingleRunBytes(const std::filesystem::path& dir, const std::string& input,
                                    const std::string& output) {
    const TRunResult run = RunCli({"straighten", input, output, "--corners", kCorners}, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadFileBytes(dir / output);
}

TEST(Batch, ABrokenInputIsReportedAndTheOthersAreWritten) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "a.bmp");
    MakeSampleFile(dir.Path(), "b.png");
    MakeSampleFile(dir.Path(), "C.JPG");
    WriteFileBytes(dir / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'});
    MakeSampleFile(dir.Path(), "d.gif.bmp");
    std::filesystem::create_directory(dir / "out");

    const TRunResult run = RunCli(
        {"straighten", "--corners", kCorners, "--out-dir", "out", "a.bmp", "broken.jpg", "b.png", "missing.png", "C.JPG", "d.gif.bmp"},
        dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    // Each good input keeps its own format; the names come in input order.
    EXPECT_EQ(run.out, "out/a.bmp\nout/b.png\nout/C.jpg\nout/d.gif.bmp\n");
    EXPECT_EQ(run.err, "broken.jpg: " + LoadFailureText(dir / "broken.jpg") + "\n" +
                           "missing.png: Cannot open file \"missing.png\". No such file or directory.\n");
    EXPECT_EQ(FolderEntries(dir / "out"), (std::vector<std::string>{"C.jpg", "a.bmp", "b.png", "d.gif.bmp"}));

    EXPECT_EQ(ReadFileBytes(dir / "out/a.bmp"), SingleRunBytes(dir.Path(), "a.bmp", "a1.bmp"));
    EXPECT_EQ(ReadFileBytes(dir / "out/b.png"), SingleRunBytes(dir.Path(), "b.png", "b1.png"));
    EXPECT_EQ(ReadFileBytes(dir / "out/C.jpg"), SingleRunBytes(dir.Path(), "C.JPG", "c1.jpg"));
}

// More inputs than threads, all converted to one format: every file equals its single run.
TEST(Batch, ParallelRunWritesWhatSingleRunsWrite) {
    TTempFolder dir;
    std::vector<std::string> args = {"straighten", "--corners", kCorners, "--out-dir", "out", "--format", "png"};
    std::string expectedOut;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "p" + std::to_string(i) + (i % 2 ? ".bmp" : ".jpg");
        // Different pictures, so that a mix-up between jobs shows.
        const TBitmap picture = i == 0 ? MakeSamplePicture() : PatternPicture(TPixelFormat::pf24bit, 400 + i, 330);
        SavePictureToFile(picture, (dir / name).string());
        args.push_back(name);
        expectedOut += "out/p" + std::to_string(i) + ".png\n";
    }
    std::filesystem::create_directory(dir / "out");
    const TRunResult run = RunCli(args, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(run.err, "") << "no progress bar when stderr is not a terminal";
    for (int i = 0; i < 12; ++i) {
        const std::string stem = "p" + std::to_string(i);
        SCOPED_TRACE(stem);
        EXPECT_EQ(ReadFileBytes(dir / "out" / (stem + ".png")),
                  SingleRunBytes(dir.Path(), args[7 + static_cast<size_t>(i)], stem + ".png"));
    }
}

// Jobs that meet in one file keep a serial run's order: two inputs with one base name leave the
// later one's result, and an input written by an earlier job is read after that write.
TEST(Batch, JobsSharingAFileRunInInputOrder) {
    TTempFolder dir;
    std::filesystem::create_directories(dir / "x");
    std::filesystem::create_directories(dir / "y");
    SavePictureToFile(MakeSamplePicture(), (dir / "x/same.bmp").string());
    SavePictureToFile(PatternPicture(TPixelFormat::pf24bit, 480, 360), (dir / "y/same.png").string());
    std::filesystem::create_directory(dir / "out");
    TRunResult run = RunCli({"straighten", "--corners", kCorners, "--out-dir", "out", "--format", "bmp", "x/same.bmp", "y/same.png"},
                            dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "out/same.bmp\nout/same.bmp\n");
    EXPECT_EQ(ReadFileBytes(dir / "out/same.bmp"), SingleRunBytes(dir.Path(), "y/same.png", "y-alone.bmp"));

    // Job 1 writes x/same.png, which job 2 then reads: a twice straightened picture.
    SavePictureToFile(MakeSamplePicture(), (dir / "x/same.png").string());
    run = RunCli({"straighten", "--corners", kCorners, "--out-dir", "x", "--format", "png", "x/same.bmp", "x/same.png"},
                 dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> once = SingleRunBytes(dir.Path(), "x/same.bmp", "once.png");
    EXPECT_EQ(ReadFileBytes(dir / "x/same.png"), SingleRunBytes(dir.Path(), "once.png", "twice.png"));
    EXPECT_NE(once, ReadFileBytes(dir / "x/same.png"));
}

TEST(Batch, ShowsProgressOnATerminal) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "a.bmp");
    MakeSampleFile(dir.Path(), "b.bmp");
    std::filesystem::create_directory(dir / "out");
    const TRunResult run = RunCli({"straighten", "--corners", kCorners, "--out-dir", "out", "a.bmp", "nothing.bmp", "b.bmp"},
                                  dir.Path(), /*stderrOnTerminal=*/true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "out/a.bmp\nout/b.bmp\n");
    EXPECT_NE(run.err.find("] 0/3"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("] 3/3"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing.bmp: Cannot open file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace imgrectify::testing
