// A straightening that fails prints the error box's text, exits 1 and writes nothing.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace imgrectify::testing {
namespace {

struct TFailureCase {
    std::string what;
    std::string input;
    std::string corners;
    std::string expectedErr;  // whole stderr; a trailing '*' matches any rest
};

bool Matches(const std::string& err, const std::string& expected) {
    if (!expected.empty() && expected.back() == '*') return err.starts_with(expected.substr(0, expected.size() - 1));
    return err == expected;
}

TEST(Failures, EachPrintsItsMessageAndLeavesTheOldFile) {
    const std::string kPage = CornerArgument(kSamplePageCorners);
    const std::vector<TFailureCase> cases = {
        // Degenerate outlines: the solver meets an exactly zero pivot ...
        {"four corners at 0,0", "page.bmp", "0,0,0,0,0,0,0,0", "Floating point division by zero.\n"},
        {"three corners on one row", "page.bmp", "0,0,50,0,100,0,0,40", "Floating point division by zero.\n"},
        // ... or completes and the result has no area.
        {"a flat row", "page.bmp", "10,20,110,20,110,20,10,20", "所选区域没有面积，无法矫正.\n"},
        {"four corners on one point", "page.bmp", "37,211,37,211,37,211,37,211", "所选区域没有面积，无法矫正.\n"},
        // A message ending in ')' gets no full stop.
        {"a result beyond 2^28 pixels", "page.bmp", "0,0,40000,0,40000,40000,0,40000",
         "Picture is too large (40000 x 40000)\n"},
        {"an unknown extension", "notes.txt", kPage, "Unknown picture file extension (.txt)\n"},
        {"no extension", "notes", kPage, "Unknown picture file extension (.)\n"},
        {"a metafile", "drawing.wmf", kPage, "Cannot assign a TMetafile to a TBitmap.\n"},
        {"a missing file", "missing.png", kPage, "Cannot open file \"*"},
        {"a damaged file", "damaged.png", kPage, "This \"Portable Network Graphics\" image is not valid*"},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        MakeSampleFile(dir.Path(), "page.bmp");
        WriteFileBytes(dir / "notes.txt", {'h', 'i'});
        WriteFileBytes(dir / "notes", {'h', 'i'});
        WriteFileBytes(dir / "drawing.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0});
        WriteFileBytes(dir / "damaged.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
        WriteFileBytes(dir / "old.png", {'o', 'l', 'd'});
        const auto before = FolderEntries(dir.Path());

        const TRunResult run = RunCli({"straighten", c.input, "old.png", "--corners", c.corners}, dir.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Matches(run.err, c.expectedErr)) << run.err;
        EXPECT_TRUE(run.err.ends_with(".\n") || run.err.ends_with(")\n")) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFileBytes(dir / "old.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(FolderEntries(dir.Path()), before);
    }
}

TEST(Failures, AnUnwritableOutputIsReported) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "page.bmp");
    const TRunResult run =
        RunCli({"straighten", "page.bmp", "no-such-folder/out.png", "--corners", CornerArgument(kSamplePageCorners)},
               dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Cannot create file \"")) << run.err;
    EXPECT_TRUE(run.err.ends_with(".\n")) << run.err;
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"page.bmp"});
}

}  // namespace
}  // namespace imgrectify::testing
