#include "detect/DetectPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "PageScene.h"

namespace imgrectify::testing {
namespace {

double Distance(TPagePoint a, TPagePoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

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

// The page among things that outdo it: a larger, more colourful magazine beside it, pens lying
// across its edges, sheets under it. Each row: scenes, and the Jaccard each must reach.
TEST(DetectPage, FindsThePageAmongClutter) {
    struct TCase {
        const char* name;
        TSceneRecipe recipe;
        double least;
    };
    const TCase cases[] = {
        {"magazine beside it", {.width = 1000, .height = 750, .magazine = true}, 0.95},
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

TEST(DetectPage, FindsNothingWhereThereIsNoPage) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        EXPECT_FALSE(DetectPage(NoiseScene(1200, 900, seed))) << "noise, seed " << seed;
        EXPECT_FALSE(DetectPage(BlankWallScene(1200, 900, seed))) << "blank wall, seed " << seed;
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
