// straighten --pdf: a stack of pictures as one document, read back with poppler's and qpdf's
// tools as a user would check it.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "CliTestSupport.h"
#include "FixtureFiles.h"
#include "picture/PictureFiles.h"

namespace imgrectify::testing {
namespace {

// A rectangle straightens onto whole source pixels, so few colours stay few.
const std::string kRectangle = "10,10,210,10,210,150,10,150";

TRunResult Tool(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& dir) {
    return RunProgram("/usr/bin/" + program, args, dir);
}

// "rgb jpeg", "gray 1 image" ...: the colour, bits and coding of each image, in page order.
std::vector<std::string> ImageList(const std::filesystem::path& dir, const std::string& pdf) {
    const TRunResult run = Tool("pdfimages", {"-list", pdf}, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> images;
    const std::regex row(R"(^\s*(\d+)\s+\d+\s+image\s+\d+\s+\d+\s+(\S+)\s+\d+\s+(\d+)\s+(\S+))");
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) images.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str());
    }
    return images;
}

// Each page's size in points as pdfinfo reports it.
std::vector<std::pair<double, double>> PageSizes(const std::filesystem::path& dir, const std::string& pdf) {
    const TRunResult run = Tool("pdfinfo", {"-f", "1", "-l", "99", pdf}, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::pair<double, double>> sizes;
    const std::regex row(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (auto m = std::sregex_iterator(run.out.begin(), run.out.end(), row); m != std::sregex_iterator(); ++m) {
        sizes.emplace_back(std::stod((*m)[1]), std::stod((*m)[2]));
    }
    return sizes;
}

void ExpectQpdfFindsNoFault(const std::filesystem::path& dir, const std::string& pdf) {
    const TRunResult check = Tool("qpdf", {"--check", pdf}, dir);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
}

// Black and white squares.
TBitmap BlackAndWhite(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t v = ((x / 7 + y / 5) % 3 == 0) ? 0 : 255;
            std::fill_n(picture.ScanLine(y) + 3 * x, 3, v);
        }
    }
    return picture;
}

std::vector<uint8_t> TestProfile() {
    std::vector<uint8_t> profile(300, 0x5A);
    profile[0] = 0, profile[1] = 0, profile[2] = 0x01, profile[3] = 0x2C;
    std::copy_n("mntrRGB XYZ ", 12, profile.begin() + 12);
    std::copy_n("acsp", 4, profile.begin() + 36);
    std::fill_n(profile.begin() + 128, 4, 0);  // no tags
    return profile;
}

TEST(Pdf, AStackKeepsItsOrderItsJpegBytesItsPixelsAndItsProfileAndLeavesOutAFailedPage) {
    TTempFolder dir;
    SavePictureToFile(PatternPicture(TPixelFormat::pf24bit, 300, 200), (dir / "a.bmp").string());
    WriteFileBytes(dir / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'});
    SavePictureToFile(BlackAndWhite(260, 180), (dir / "b.png").string());
    TPictureMetadata withProfile;
    withProfile.SetIccProfile(TestProfile());
    SavePictureToFile(PatternPicture(TPixelFormat::pf24bit, 280, 190), (dir / "c.jpg").string(), withProfile);
    TBitmap blank(220, 160, TPixelFormat::pf24bit);
    for (int y = 0; y < blank.Height(); ++y) std::fill_n(blank.ScanLine(y), 3 * blank.Width(), 0xFF);
    SavePictureToFile(blank, (dir / "d.png").string());

    const TRunResult run = RunCli({"straighten", "--corners", kRectangle, "--pdf", "stack.pdf", "a.bmp", "broken.jpg",
                                   "b.png", "c.jpg", "d.png"},
                                  dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "stack.pdf\n");
    EXPECT_EQ(run.err, "broken.jpg: " + LoadFailureText(dir / "broken.jpg") + "\n");
    ExpectQpdfFindsNoFault(dir.Path(), "stack.pdf");
    // Page order: the photo, the black-and-white drawing (gray where the straightening averaged
    // black and white), the photo with its profile, the blank page at one bit.
    EXPECT_EQ(ImageList(dir.Path(), "stack.pdf"),
              (std::vector<std::string>{"1 rgb 8 jpeg", "2 gray 8 image", "3 icc 8 jpeg", "4 gray 1 image"}));
    const TRunResult info = Tool("pdfinfo", {"stack.pdf"}, dir.Path());
    EXPECT_NE(info.out.find("Title:           stack\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Producer:        imgrectify "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("CreationDate:"), std::string::npos) << info.out;

    // The JPEG pages hold the very bytes the JPEG save writes (the profile inside too).
    ASSERT_EQ(Tool("pdfimages", {"-j", "stack.pdf", "page"}, dir.Path()).exitCode, 0);
    for (const auto& [input, extracted] : {std::pair{"a.bmp", "page-000.jpg"}, std::pair{"c.jpg", "page-002.jpg"}}) {
        ASSERT_EQ(RunCli({"straighten", input, "alone.jpg", "--corners", kRectangle}, dir.Path()).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(dir / extracted), ReadFileBytes(dir / "alone.jpg")) << input;
    }
    // The lossless page decodes to the straightened pixels.
    ASSERT_EQ(Tool("pdfimages", {"-png", "-f", "2", "-l", "2", "stack.pdf", "lossless"}, dir.Path()).exitCode, 0);
    ASSERT_EQ(RunCli({"straighten", "b.png", "alone.png", "--corners", kRectangle}, dir.Path()).exitCode, 0);
    TBitmap decoded = LoadPictureFromFile((dir / "lossless-000.png").string());
    decoded.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_TRUE(SamePixels(decoded, LoadPictureFromFile((dir / "alone.png").string())));
    // The profile is in the document as it came, as the colour space of the third image.
    ASSERT_EQ(Tool("qpdf", {"--qdf", "--object-streams=disable", "stack.pdf", "plain.pdf"}, dir.Path()).exitCode, 0);
    const std::vector<uint8_t> plain = ReadFileBytes(dir / "plain.pdf");
    const std::vector<uint8_t> profile = TestProfile();
    EXPECT_NE(std::search(plain.begin(), plain.end(), profile.begin(), profile.end()), plain.end());
}

TEST(Pdf, PagesAreTheSheetsThePicturesMatchOrTheirSizeAt300Dpi) {
    TTempFolder dir;
    SavePictureToFile(PatternPicture(TPixelFormat::pf24bit, 320, 320), (dir / "a.png").string());
    struct TCase {
        std::string corners;  // the outline, and with it the result's size
        std::string page;
        double width;
        double height;
    };
    const TCase cases[] = {
        {"0,0,200,0,200,283,0,283", "auto", 595.28, 841.89},    // A4's proportions
        {"0,0,283,0,283,200,0,200", "auto", 841.89, 595.28},    // turned
        {"0,0,220,0,220,170,0,170", "auto", 792, 612},          // Letter
        {"0,0,200,0,200,300,0,300", "auto", 48, 72},            // 2:3, no sheet: 300 dpi
        {"0,0,200,0,200,283,0,283", "letter", 612, 792},
        {"0,0,200,0,200,283,0,283", "fit", 48, 67.92},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.corners + " --page " + c.page);
        const TRunResult run = RunCli({"straighten", "a.png", "one.pdf", "--corners", c.corners, "--page", c.page},
                                      dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto sizes = PageSizes(dir.Path(), "one.pdf");
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_NEAR(sizes[0].first, c.width, 0.5);
        EXPECT_NEAR(sizes[0].second, c.height, 0.5);
    }
}

TEST(Pdf, StrictOrAFailedWriteKeepsTheOldDocument) {
    TTempFolder dir;
    SavePictureToFile(PatternPicture(TPixelFormat::pf24bit, 300, 200), (dir / "a.bmp").string());
    WriteFileBytes(dir / "broken.jpg", {0xFF, 0xD8, 0xFF});
    const std::vector<uint8_t> old = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
    WriteFileBytes(dir / "doc.pdf", old);

    const TRunResult strict =
        RunCli({"straighten", "--corners", kRectangle, "--strict", "--pdf", "doc.pdf", "a.bmp", "broken.jpg"}, dir.Path());
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.out, "");
    EXPECT_NE(strict.err.find("doc.pdf: not written (1 of 2 pages failed)"), std::string::npos) << strict.err;
    EXPECT_EQ(ReadFileBytes(dir / "doc.pdf"), old);

    // The file size limit stops the write part-way: the old document stays, nothing is left.
    const std::string command = "trap '' XFSZ; ulimit -f 4; exec '" + std::string(IMGRECTIFY_CLI_PATH) +
                                "' straighten --corners " + kRectangle + " --pdf doc.pdf a.bmp";
    const TRunResult cut = RunProgram("/bin/sh", {"-c", command}, dir.Path());
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("Cannot create file \"doc.pdf\""), std::string::npos) << cut.err;
    EXPECT_EQ(ReadFileBytes(dir / "doc.pdf"), old);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"a.bmp", "broken.jpg", "doc.pdf"}));
}

}  // namespace
}  // namespace imgrectify::testing
