// Command lines the program cannot follow: exit 2, a message naming the fault, the usage, and
// nothing read or written. --help and --version.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace imgrectify::testing {
namespace {

struct TUsageCase {
    std::vector<std::string> args;
    std::string named;  // must appear in the message
};

TEST(Usage, BadCommandLinesNameTheirFault) {
    const std::string c = "1,2,30,2,30,40,1,40";
    const std::vector<TUsageCase> cases = {
        {{}, "no command given"},
        {{"frob"}, "\"frob\""},
        {{"straighten", "a.bmp", "b.bmp"}, "--corners"},
        {{"straighten", "a.bmp", "b.bmp", "--corners"}, "--corners needs a value"},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4,5,6,7"}, "\"1,2,3,4,5,6,7\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4,5,6,7,8,9"}, "\"1,2,3,4,5,6,7,8,9\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4,5,6,7,8,"}, "\"1,2,3,4,5,6,7,8,\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,x,5,6,7,8"}, "\"x\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4.5,5,6,7,8"}, "\"4.5\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,,4,5,6,7,8"}, "\"\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4,5,6,7, 8"}, "\" 8\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "2147483648,2,3,4,5,6,7,8"}, "\"2147483648\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4,5,6,7,0x8"}, "\"0x8\""},
        {{"straighten", "a.bmp", "--corners", c}, "INPUT and OUTPUT"},
        {{"straighten", "a.bmp", "b.bmp", "c.bmp", "--corners", c}, "\"c.bmp\""},
        {{"straighten", "a.bmp", "-", "--corners", c}, "standard output"},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--frob"}, "\"--frob\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--corners", c}, "--corners given twice"},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--keep-order=yes"}, "--keep-order takes no value"},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--rotate", "45"}, "\"45\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--rotate", "-90"}, "\"-90\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--rotate=90", "--rotate=90"}, "--rotate given twice"},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--format", "png"}, "--format"},
        {{"straighten", "--corners", c, "--out-dir", ".", "--format", "gif", "a.bmp"}, "\"gif\""},
        {{"straighten", "--corners", c, "--out-dir", "."}, "INPUT"},
        {{"straighten", "--corners", c, "--out-dir", "nowhere", "a.bmp"}, "\"nowhere\""},
        {{"straighten", "--corners", c, "--out-dir", "a.bmp", "a.bmp"}, "\"a.bmp\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--resample", "nearest"}, "\"nearest\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,4.5,5,6,7,8", "--resample", "exact"}, "\"4.5\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,1e3,5,6,7,8", "--resample", "cubic"}, "\"1e3\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,nan,5,6,7,8", "--resample", "cubic"}, "\"nan\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "1,2,3,2e9,5,6,7,8", "--resample", "cubic"}, "\"2e9\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--aspect", "wide"}, "\"wide\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--aspect", "4:0"}, "\"4:0\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--aspect", "-4:3"}, "\"-4:3\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--size", "100"}, "\"100\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--size", "0x10"}, "\"0x10\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--size", "10x10x"}, "\"10x10x\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--size", "10x10", "--aspect", "camera"}, "--size"},
        {{"straighten", "a.bmp", "b.bmp", "--corners", c, "--resample", "cubic", "--resample", "linear"},
         "--resample given twice"},
        {{"info"}, "FILE"},
        {{"info", "--frob", "a.bmp"}, "\"--frob\""},
        {{"detect"}, "detect needs at least one FILE"},
        {{"detect", "--corners", "auto", "a.bmp"}, "\"--corners\""},
        {{"info", "--verbose", "a.bmp"}, "\"--verbose\""},
        {{"straighten", "a.bmp", "b.bmp", "--corners", "Auto"}, "\"Auto\""},
        {{"straighten", "--corners", c, "--pdf", "a.pdf"}, "--pdf needs at least one INPUT"},
        {{"straighten", "--corners", c, "--pdf", "", "a.bmp"}, "--pdf needs a file name"},
        {{"straighten", "--corners", c, "--pdf", "a.pdf", "--out-dir", ".", "a.bmp"}, "--out-dir"},
        {{"straighten", "--corners", c, "--pdf", "a.bmp", "a.bmp"}, "written over the input \"a.bmp\""},
        {{"straighten", "--corners", c, "--pdf", "a.pdf", "--page", "A4", "a.bmp"}, "\"A4\""},
        {{"straighten", "a.bmp", "b.png", "--corners", c, "--page", "a4"}, "--page is only for PDF"},
        {{"straighten", "--corners", c, "--out-dir", ".", "--page", "a4", "a.bmp"}, "--page is only for PDF"},
        {{"straighten", "a.bmp", "b.pdf", "--corners", c, "--strict"}, "--strict is only"},
    };
    for (const TUsageCase& u : cases) {
        std::string line;
        for (const auto& a : u.args) line += " " + a;
        SCOPED_TRACE("imgrectify-cli" + line);
        TTempFolder dir;
        MakeSampleFile(dir.Path(), "a.bmp");
        const TRunResult run = RunCli(u.args, dir.Path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.starts_with("imgrectify-cli: ")) << run.err;
        EXPECT_NE(run.err.find(u.named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: imgrectify-cli straighten"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"a.bmp"});
    }
}

TEST(Usage, CornersTakeSignsAndTheWholeIntegerRange) {
    TTempFolder dir;
    MakeSampleFile(dir.Path(), "a.bmp");
    ASSERT_EQ(RunCli({"straighten", "a.bmp", "plain.bmp", "--corners", "-20,-10,500,-10,500,370,-20,370"}, dir.Path()).exitCode, 0);
    ASSERT_EQ(RunCli({"straighten", "a.bmp", "signed.bmp", "--corners", "-20,-10,+500,-10,500,+370,-20,370"}, dir.Path()).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir / "signed.bmp"), ReadFileBytes(dir / "plain.bmp"));

    // The extremes are corners like any other; what the engine makes of them is its own affair.
    const TRunResult run =
        RunCli({"straighten", "a.bmp", "far.bmp", "--corners", "-2147483648,0,2147483647,0,2147483647,9,-2147483648,9"}, dir.Path());
    EXPECT_NE(run.exitCode, 2);
    EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
}

TEST(Usage, HelpAndVersion) {
    TTempFolder dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"straighten", "a.bmp", "--help"}, {"info", "--help"}}) {
        const TRunResult run = RunCli(args, dir.Path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("imgrectify-cli straighten INPUT OUTPUT --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4"), std::string::npos);
        EXPECT_NE(run.out.find("--out-dir DIR"), std::string::npos);
        EXPECT_NE(run.out.find("imgrectify-cli info FILE..."), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    const TRunResult version = RunCli({"--version"}, dir.Path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "imgrectify-cli " IMGRECTIFY_VERSION "\n");
}

}  // namespace
}  // namespace imgrectify::testing
