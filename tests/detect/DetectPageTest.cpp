#include "detect/DetectPage.h"
#include "detect/DetectionReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "DrawnSheets.h"
#include "PageScene.h"
#include "detect/PictureMat.h"

namespace imgrectify::testing {
namespace {

double Distance(TPagePoint a, TPagePoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

TBitmap BitmapOf(const cv::Mat& bgr) {
    TBitmap picture(bgr.cols, bgr.rows, TPixelFormat::pf24bit);
    for (int y = 0; y < bgr.rows; ++y) std::copy_n(bgr.ptr(y), 3 * bgr.cols, picture.Bits() + y * picture.Stride());
    return picture;
}

// Photos of pages on busy desks, each with uneven light, a shadow, blur, grain and JPEG; small,
// since detection looks at a copy of at most 640 pixels anyway (the 12-megapixel case is below).
TEST(DetectPage, FindsPagesOnBusyDesks) {
    constexpr int kScenes = 40;
    std::vector<double> scores;
    for (uint32_t seed = 1; seed <= kScenes; ++seed) {
        TSceneRecipe recipe;
        recipe.seed = seed;
        recipe.width = 1000;
        recipe.height = 750;
        const TPageScene scene = MakePageScene(recipe);
        const auto found = DetectPage(scene.picture);
        const double j = found ? Jaccard(found->corners, scene.corners) : 0;
        if (j < 0.95) std::printf("scene %u: Jaccard %.3f\n", seed, j);
        scores.push_back(j);
    }
    double mean = 0;
    for (double s : scores) mean += s / kScenes;
    const auto good = std::count_if(scores.begin(), scores.end(), [](double s) { return s >= 0.95; });
    std::printf("mean Jaccard %.4f, %ld of %d scenes at 0.95 or better\n", mean, good, kScenes);
    EXPECT_GE(mean, 0.97);
    EXPECT_GE(good, 0.9 * kScenes);
}

// At 12 megapixels a desk's stripes are fine against the frame, and one of them, straight and
// long, could pass for a page's side; these scenes were missed that way before detection also
// looked at a half-size copy.
TEST(DetectPage, FindsPagesOnFinelyStripedDesksAt12Megapixels) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "making three 12-megapixel scenes takes minutes under the sanitizers";
#endif
    for (uint32_t seed : {3u, 21u, 35u}) {
        TSceneRecipe recipe;
        recipe.seed = seed;
        recipe.width = 4000;
        recipe.height = 3000;
        const TPageScene scene = MakePageScene(recipe);
        const auto found = DetectPage(scene.picture);
        ASSERT_TRUE(found) << "seed " << seed;
        EXPECT_GE(Jaccard(found->corners, scene.corners), 0.95) << "seed " << seed;
    }
}

// The special pages: each must be found well.
TEST(DetectPage, FindsDarkPagesAndPagesAtTheFrame) {
    struct TCase {
        const char* name;
        TSceneRecipe recipe;
    };
    std::vector<TCase> cases;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        TSceneRecipe dark;
        dark.seed = 100 + seed;
        dark.darkPage = true;
        cases.push_back({"dark card on a light desk", dark});
        TSceneRecipe edge;
        edge.seed = 200 + seed;
        edge.touchesFrame = true;
        cases.push_back({"page touching the frame", edge});
    }
    for (const TCase& c : cases) {
        const TPageScene scene = MakePageScene(c.recipe);
        const auto found = DetectPage(scene.picture);
        ASSERT_TRUE(found) << c.name << ", seed " << c.recipe.seed;
        EXPECT_GE(Jaccard(found->corners, scene.corners), 0.95) << c.name << ", seed " << c.recipe.seed;
    }
}

// Sheets folded in half and opened: the crease is a long straight line with paper on both
// sides, so that either half outlined alone has clear edges all round; the whole sheet is the
// page. Two of these scenes are still outlined by one half and the crease.
TEST(DetectPage, FindsFoldedSheetsWhole) {
    constexpr int kScenes = 8;
    int whole = 0;
    for (uint32_t seed = 301; seed < 301 + kScenes; ++seed) {
        TSceneRecipe recipe;
        recipe.seed = seed;
        recipe.width = 1000;
        recipe.height = 750;
        recipe.folded = true;
        const TPageScene scene = MakePageScene(recipe);
        const auto found = DetectPage(scene.picture);
        const double j = found ? Jaccard(found->corners, scene.corners) : 0;
        if (j < 0.95) std::printf("folded sheet %u: Jaccard %.3f\n", seed, j);
        whole += j >= 0.95;
    }
    EXPECT_GE(whole, kScenes - 2);
}

// A folded sheet whose far edge is lost over its upper part, as where a curl lifts it into the
// light of the shaded half: the whole sheet's own edges are then too weak to be returned on
// their own, but it grows from the half with the clear edges and answers with that half's
// confidence. Drawn turned a little and with grain, as a photo is.
TEST(DetectPage, FindsAFoldedSheetWholeWhereItsFarEdgeIsLost) {
    cv::Mat drawn = detect::testing::FoldedSheet();
    drawn(cv::Rect(470, 80, 170, 200)).setTo(cv::Scalar(180, 184, 188));
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(320, 240), 3.0, 1.0);
    cv::warpAffine(drawn, drawn, turn, drawn.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::Mat grain(drawn.size(), CV_16SC3);
    cv::randn(grain, 0, 3);
    drawn.convertTo(drawn, CV_16SC3);
    drawn += grain;
    drawn.convertTo(drawn, CV_8UC3);
    cv::GaussianBlur(drawn, drawn, cv::Size(), 1.0);
    const TBitmap picture = BitmapOf(drawn);

    std::array<TPagePoint, 4> sheet;
    const cv::Point2d corners[4] = {{150, 80}, {470, 80}, {470, 420}, {150, 420}};
    for (int i = 0; i < 4; ++i) {
        const cv::Mat q = turn * cv::Mat(cv::Vec3d(corners[i].x, corners[i].y, 1));
        sheet[i] = {q.at<double>(0), q.at<double>(1)};
    }
    TDetectionReport report;
    const auto found = DetectPage(picture, report);
    ASSERT_TRUE(found);
    EXPECT_GE(Jaccard(found->corners, sheet), 0.97);
    EXPECT_EQ(report.choice, TOutlineChoice::WholeSheet);
    EXPECT_LT(report.best->ownConfidence, report.threshold);
    EXPECT_GE(found->confidence, report.threshold);
}

// The window holds a photo in full where `detect` decodes it reduced: a picture given in full is
// judged on the copy its reduced decode gives, so that both answer alike (the same confidence,
// corners refined in each picture's own pixels).
TEST(DetectPage, JudgesAFullPictureAsItsReducedDecode) {
    const TPageScene scene = MakePageScene({.width = 1600, .height = 1200, .seed = 5});
    const TPictureMat full(scene.picture);
    cv::Mat half;
    cv::resize(full.Bgr(), half, cv::Size(800, 600), 0, 0, cv::INTER_AREA);
    const auto whole = DetectPage(scene.picture);
    const auto reduced = DetectPage(BitmapOf(half));
    ASSERT_TRUE(whole && reduced);
    EXPECT_EQ(whole->confidence, reduced->confidence);
    for (int i = 0; i < 4; ++i) {
        const TPagePoint q = reduced->corners[i];
        EXPECT_LT(Distance(whole->corners[i], {2 * q.X + 0.5, 2 * q.Y + 0.5}), 2.0) << "corner " << i;
    }
}

// Sheets held up before a bright window: lit from behind, the sheet is darker than the pane
// behind its top side and lighter than the room behind the others, so its sides do not all
// change colour the same way across. The half-size copy shows the top of the print as a step, so
// that many are outlined from there down at first; that outline then grows into the whole sheet,
// its sides running on as edges over the same paper.
TEST(DetectPage, FindsSheetsHeldBeforeAWindow) {
    constexpr int kScenes = 20;
    int whole = 0;
    for (uint32_t seed = 601; seed < 601 + kScenes; ++seed) {
        const TPageScene scene = MakePageScene({.width = 1000, .height = 750, .seed = seed, .window = true});
        const auto found = DetectPage(scene.picture);
        ASSERT_TRUE(found) << "seed " << seed;
        const double j = Jaccard(found->corners, scene.corners);
        if (j < 0.95) std::printf("sheet before a window %u: Jaccard %.3f\n", seed, j);
        whole += j >= 0.95;
    }
    EXPECT_GE(whole, 18);
}

// The page among things that outdo it: a larger, more colourful magazine or a larger dark window
// pane beside it, pens lying across its edges, sheets under it. Each row: scenes, and the Jaccard each must reach.
TEST(DetectPage, FindsThePageAmongClutter) {
    struct TCase {
        const char* name;
        TSceneRecipe recipe;
        double least;
    };
    const TCase cases[] = {
        {"magazine beside it", {.width = 1000, .height = 750, .magazine = true}, 0.95},
        // Dark, even glass in a light frame is outlined as cleanly as the sheet, and larger.
        {"dark window pane beside it", {.width = 1000, .height = 750, .pane = true}, 0.95},
        {"pens across it", {.width = 1000, .height = 750, .pens = true}, 0.95},
        // The top sheet's edges where the sheet under it shows only a little are not yet told
        // apart from that sheet's: the outline can follow the stack's outer edge there.
        {"on a stack of sheets", {.width = 1000, .height = 750, .stack = true}, 0.85},
    };
    for (const TCase& c : cases) {
        for (uint32_t seed = 401; seed < 407; ++seed) {
            TSceneRecipe recipe = c.recipe;
            recipe.seed = seed;
            const TPageScene scene = MakePageScene(recipe);
            const auto found = DetectPage(scene.picture);
            ASSERT_TRUE(found) << c.name << ", seed " << seed;
            EXPECT_GE(Jaccard(found->corners, scene.corners), c.least) << c.name << ", seed " << seed;
        }
    }
}

TEST(DetectPage, CornersOfCleanPagesAreWithinHalfAPixel) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        TSceneRecipe recipe;
        recipe.seed = seed;
        recipe.clean = true;
        recipe.plainDesk = true;
        const TPageScene scene = MakePageScene(recipe);
        const auto found = DetectPage(scene.picture);
        ASSERT_TRUE(found) << "seed " << seed;
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(Distance(found->corners[i], scene.corners[i]), 0.5)
                << "seed " << seed << ", corner " << i << " at " << found->corners[i].X << ","
                << found->corners[i].Y << ", truth " << scene.corners[i].X << "," << scene.corners[i].Y;
        }
        // Dense print makes the inside less even than most real pages, hence not nearer 1.
        EXPECT_GT(found->confidence, 0.65);
    }
}

// Inside the convex outline (clockwise on the screen) or on it.
bool Inside(const std::array<TPagePoint, 4>& c, double x, double y) {
    for (int i = 0; i < 4; ++i) {
        const TPagePoint a = c[i], b = c[(i + 1) % 4];
        if ((b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X) < 0) return false;
    }
    return true;
}

// The scene with its desk taken `fade` of the way towards the page's paper colour: the page
// itself, print and all, stays as it is while its edges fade into the desk.
TBitmap DeskFadedTowardsPaper(const TPageScene& scene, double fade) {
    const std::array<TPagePoint, 4>& c = scene.corners;
    // Bare paper just inside the top-left corner, in from the print.
    const int px = static_cast<int>(0.97 * c[0].X + 0.03 * c[2].X), py = static_cast<int>(0.97 * c[0].Y + 0.03 * c[2].Y);
    const uint8_t* p = scene.picture.ConstScanLine(py) + 3 * px;
    const std::array<int, 3> paper{p[0], p[1], p[2]};
    TBitmap picture = scene.picture;
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            if (Inside(c, x + 0.5, y + 0.5)) continue;
            for (int k = 0; k < 3; ++k) {
                uint8_t& v = row[3 * x + k];
                v = static_cast<uint8_t>(std::lround(v + fade * (paper[k] - v)));
            }
        }
    }
    return picture;
}

// A page fading into its desk, the desk coming closer to the paper's colour step by step: the
// confidence never rises on the way, and the faded end is "no page".
TEST(DetectPage, ConfidenceFallsAsThePageFadesIntoTheDesk) {
    for (uint32_t seed : {501u, 502u, 503u}) {
        const TPageScene scene = MakePageScene({.width = 800, .height = 600, .seed = seed, .plainDesk = true, .clean = true});
        double least = 1;
        for (int step = 0; step <= 12; ++step) {
            const double fade = step / 12.0;
            TDetectionReport report;
            const auto found = DetectPage(DeskFadedTowardsPaper(scene, fade), report);
            const double confidence = report.best ? report.best->confidence : 0;
            if (step == 0) {
                ASSERT_TRUE(found) << "seed " << seed;
            }
            // Rounding to whole colour levels and sampling along the sides move it by a hundredth
            // or so either way.
            EXPECT_LE(confidence, least + 0.02) << "seed " << seed << ", fade " << fade;
            least = std::min(least, confidence);
            if (step == 12) {
                EXPECT_FALSE(found) << "seed " << seed;
            }
        }
    }
}

// A scanned page lies along the pixel grid as a window on a screen does, but on the lid's grain.
TEST(DetectPage, FindsScannedPagesUpright) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const TPageScene scan = ScannedPageScene(850, 1100, seed);
        const auto found = DetectPage(scan.picture);
        ASSERT_TRUE(found) << "seed " << seed;
        EXPECT_GE(Jaccard(found->corners, scan.corners), 0.98) << "seed " << seed;
    }
}

TEST(DetectPage, FindsNothingWhereThereIsNoPage) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        EXPECT_FALSE(DetectPage(NoiseScene(1200, 900, seed))) << "noise, seed " << seed;
        EXPECT_FALSE(DetectPage(BlankWallScene(1200, 900, seed))) << "blank wall, seed " << seed;
        // A photo shown in a window: its panel has clear edges all round and an inside as even
        // as a dark card's, but is drawn along the pixel grid on chrome without grain.
        EXPECT_FALSE(DetectPage(ScreenshotScene(640, 480, seed))) << "screenshot, seed " << seed;
        EXPECT_FALSE(DetectPage(ScreenshotScene(384, 346, seed + 10))) << "small screenshot, seed " << seed + 10;
        EXPECT_FALSE(DetectPage(ScreenshotScene(1920, 1080, seed + 20))) << "large screenshot, seed " << seed + 20;
    }
    EXPECT_FALSE(DetectPage(TBitmap(800, 600, TPixelFormat::pf24bit))) << "black picture";
    EXPECT_FALSE(DetectPage(TBitmap())) << "empty picture";
    EXPECT_FALSE(DetectPage(TBitmap(3, 2, TPixelFormat::pf24bit))) << "tiny picture";
}

// The detector reads every pixel format the program opens, with the same result.
TEST(DetectPage, ReadsOtherPixelFormatsAlike) {
    TSceneRecipe recipe;
    recipe.seed = 7;
    recipe.width = 900;
    recipe.height = 700;
    const TPageScene scene = MakePageScene(recipe);
    const auto expected = DetectPage(scene.picture);
    ASSERT_TRUE(expected);
    for (TPixelFormat format : {TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        TBitmap other = scene.picture;
        other.SetPixelFormat(format);
        const auto found = DetectPage(other);
        ASSERT_TRUE(found) << PixelFormatName(format);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(found->corners[i], expected->corners[i]) << PixelFormatName(format);
    }
}

}  // namespace
}  // namespace imgrectify::testing
