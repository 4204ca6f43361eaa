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

// A batch that would lose a file is refused before any work: two results in one file, a result
// over its own input or over another job's input, however the names are spelled or linked.
TEST(Batch, JobsThatWouldLoseAFileAreRefusedBeforeAnyWork) {
    TTempFolder dir;
    std::filesystem::create_directories(dir / "x");
    std::filesystem::create_directories(dir / "y");
    std::filesystem::create_directories(dir / "out");
    MakeSampleFile(dir.Path(), "x/same.bmp");
    MakeSampleFile(dir.Path(), "y/same.png");
    MakeSampleFile(dir.Path(), "photo.jpg");
    MakeSampleFile(dir.Path(), "x/other.png");
    std::filesystem::create_symlink("../photo.jpg", dir / "out/linked.jpg");
    std::filesystem::create_hard_link(dir / "x/other.png", dir / "out/hard.png");
    const std::vector<uint8_t> photo = ReadFileBytes(dir / "photo.jpg");
    const std::vector<uint8_t> other = ReadFileBytes(dir / "x/other.png");
    const std::vector<std::string> before = FolderEntries(dir / "out");

    struct Case {
        std::vector<std::string> tail;  // after "straighten --corners C"
        std::string message;
    };
    const Case cases[] = {
        {{"--out-dir", "out", "--format", "bmp", "x/same.bmp", "y/same.png"},
         "the inputs \"x/same.bmp\" and \"y/same.png\" would both be written to \"out/same.bmp\""},
        {{"--out-dir", ".", "photo.jpg"},
         "the result of \"photo.jpg\" would be written to \"./photo.jpg\", which is the input \"photo.jpg\""},
        {{"--out-dir", "x", "--format", "png", "./x/same.bmp", "x/../x/other.bmp", "x/other.png"},
         "the result of \"x/../x/other.bmp\" would be written to \"x/other.png\", which is the input \"x/other.png\""},
        {{"--out-dir", "out", "linked.jpg", "photo.jpg"},
         "the result of \"linked.jpg\" would be written to \"out/linked.jpg\", which is the input \"photo.jpg\""},
        {{"--out-dir", "out", "--format", "png", "x/same.bmp", "x/other.png", "hard.bmp"},
         "the result of \"hard.bmp\" would be written to \"out/hard.png\", which is the input \"x/other.png\""},
    };
    MakeSampleFile(dir.Path(), "x/other.bmp");
    MakeSampleFile(dir.Path(), "linked.jpg");
    MakeSampleFile(dir.Path(), "hard.bmp");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"straighten", "--corners", kCorners};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        const TRunResult run = RunCli(args, dir.Path());
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "imgrectify-cli: " + c.message);
    }
    EXPECT_EQ(ReadFileBytes(dir / "photo.jpg"), photo);
    EXPECT_EQ(ReadFileBytes(dir / "x/other.png"), other);
    EXPECT_EQ(FolderEntries(dir / "out"), before);
    EXPECT_EQ(FolderEntries(dir / "x"), (std::vector<std::string>{"other.bmp", "other.png", "same.bmp"}));
}

// A file that is no input is replaced as before, also beside the input under the input's base name.
TEST(Batch, ExistingFilesThatAreNotInputsAreReplaced) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "a.bmp");
    WriteFileBytes(dir / "a.png", {1, 2, 3});
    const TRunResult run =
        RunCli({"straighten", "--corners", kCorners, "--out-dir", ".", "--format", "png", "a.bmp"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "./a.png\n");
    EXPECT_EQ(ReadFileBytes(dir / "a.png"), SingleRunBytes(dir.Path(), "a.bmp", "alone.png"));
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
