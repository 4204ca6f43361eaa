// info FILE...: the size and pixel format each kind of file opens with.
#include <gtest/gtest.h>

#include <functional>

#include "CliTestSupport.h"
#include "FixtureFiles.h"
#include "picture/Codecs.h"

namespace imgrectify::testing {
namespace {

constexpr int kW = 7;  // odd, so that rows are padded
constexpr int kH = 5;

using TWriter = std::function<void(const std::filesystem::path&)>;

TWriter Encoded(std::vector<uint8_t> (*encode)(const TBitmap&), TPixelFormat format) {
    return [=](const std::filesystem::path& path) { WriteFileBytes(path, encode(PatternPicture(format, kW, kH))); };
}

TWriter Bytes(std::vector<uint8_t> (*make)(int, int)) {
    return [=](const std::filesystem::path& path) { WriteFileBytes(path, make(kW, kH)); };
}

TWriter Library(void (*write)(const std::filesystem::path&, int, int)) {
    return [=](const std::filesystem::path& path) { write(path, kW, kH); };
}

struct TInfoCase {
    std::string file;
    TWriter write;
    std::string line;
};

TEST(Info, EachKindOfFileOpensWithItsPixelFormat) {
    const std::vector<TInfoCase> cases = {
        {"24bit.bmp", Encoded(WriteBmp, TPixelFormat::pf24bit), "7x5 pf24bit"},
        {"32bit.bmp", Encoded(WriteBmp, TPixelFormat::pf32bit), "7x5 pf32bit"},
        {"8bit.bmp", Encoded(WriteBmp, TPixelFormat::pf8bit), "7x5 pf8bit"},
        {"4bit.bmp", Encoded(WriteBmp, TPixelFormat::pf4bit), "7x5 pf4bit"},
        {"1bit.bmp", Encoded(WriteBmp, TPixelFormat::pf1bit), "7x5 pf1bit"},
        {"rle8.bmp", Bytes(Rle8BmpFile), "7x5 pfDevice"},
        {"rgb.png", Encoded(WritePng, TPixelFormat::pf24bit), "7x5 pf24bit"},
        {"palette8.png", Encoded(WritePng, TPixelFormat::pf8bit), "7x5 pf8bit"},
        {"palette4.png", Encoded(WritePng, TPixelFormat::pf4bit), "7x5 pf4bit"},
        {"1bit.png", Encoded(WritePng, TPixelFormat::pf1bit), "7x5 pf1bit"},
        {"alpha.png", Library(WriteRgbaPng), "7x5 pf32bit"},
        {"colour.jpg", Encoded(WriteJpeg, TPixelFormat::pf24bit), "7x5 pf24bit"},
        {"gray.jpeg", Library(WriteGrayJpeg), "7x5 pf8bit"},
        {"frame.gif", Library(WriteGif), "7x5 pf8bit"},
        {"page.tif", Library(WriteRgbTiff), "7x5 pf32bit"},
        {"icon.ico", Bytes(Icon32File), "7x5 pf32bit"},
    };
    TTempFolder dir;
    std::vector<std::string> args = {"info"};
    std::string expected;
    for (const TInfoCase& c : cases) {
        c.write(dir / c.file);
        args.push_back(c.file);
        expected += c.line + "\n";
        SCOPED_TRACE(c.file);
        const TRunResult one = RunCli({"info", c.file}, dir.Path());
        EXPECT_EQ(one.exitCode, 0);
        EXPECT_EQ(one.out, c.line + "\n");
        EXPECT_EQ(one.err, "");
    }
    // All at once: one line per file, in the order given.
    const TRunResult all = RunCli(args, dir.Path());
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, expected);
}

TEST(Info, FilesThatDoNotLoadAreReportedAndCounted) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "page.png");
    WriteFileBytes(dir / "drawing.emf", {1, 0, 0, 0});
    WriteFileBytes(dir / "cut.bmp", {'B', 'M', 0x40});
    const TRunResult run = RunCli({"info", "page.png", "drawing.emf", "cut.bmp", "page.PNG.txt", "page.png"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "480x360 pf24bit\n480x360 pf24bit\n");
    EXPECT_EQ(run.err, "drawing.emf: Cannot assign a TMetafile to a TBitmap.\n"
                       "cut.bmp: Bitmap image is not valid.\n"
                       "page.PNG.txt: Unknown picture file extension (.txt)\n");
}

}  // namespace
}  // namespace imgrectify::testing
