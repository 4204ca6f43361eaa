// straighten --aspect camera: where the outline cannot tell the focal length, the photo's own
// lens from its EXIF data decides.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "CliTestSupport.h"
#include "picture/MetadataFiles.h"
#include "picture/PictureFiles.h"
#include "support/PinholeView.h"

namespace imgrectify::testing {
namespace {

constexpr int kWidth = 800, kHeight = 600;

void WriteJpeg(const std::filesystem::path& path, int focalLength35mm) {
    testfiles::TJpegRecipe recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.samples.assign(static_cast<size_t>(kWidth * kHeight * 3), 128);
    if (focalLength35mm) {
        testfiles::TExifRecipe exif;
        exif.focalLength35mm = focalLength35mm;
        recipe.app1 = testfiles::ExifApp1(testfiles::MakeExif(exif));
    }
    const std::vector<uint8_t> bytes = testfiles::MakeJpeg(recipe);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string CornerText(const std::array<TPointF, 4>& corners) {
    std::ostringstream text;
    text.precision(10);
    for (const TPointF& corner : corners) text << (&corner == corners.data() ? "" : ",") << corner.X << ',' << corner.Y;
    return text.str();
}

double WrittenRatio(const std::filesystem::path& path) {
    const TBitmap written = LoadPictureFromFile(path.string());
    return static_cast<double>(written.Width()) / written.Height();
}

// A 3:2 board tilted 40 degrees about the horizontal axis through a 50 mm lens: its top and
// bottom edges stay parallel in the photo.
TEST(Straighten, CameraAspectTakesThePhotosFocalLength) {
    TTempFolder dir;
    WriteJpeg(dir / "told.jpg", 50);
    WriteJpeg(dir / "untold.jpg", 0);
    const std::string corners =
        CornerText(PinholeView(kWidth, kHeight, 1.5, FocalPixels(50, kWidth, kHeight), 40, 0, 0));
    for (const char* name : {"told", "untold"}) {
        const TRunResult run = RunCli({"straighten", std::string(name) + ".jpg", std::string(name) + ".png", "--corners",
                                       corners, "--resample", "linear", "--aspect", "camera"},
                                      dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_NEAR(WrittenRatio(dir / "told.png"), 1.5, 0.01);
    // Without it a 28 mm lens is assumed, and the ratio is visibly wrong.
    EXPECT_GT(std::abs(WrittenRatio(dir / "untold.png") - 1.5), 0.05);
}

}  // namespace
}  // namespace imgrectify::testing
