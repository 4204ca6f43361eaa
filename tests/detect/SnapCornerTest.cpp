#include "detect/SnapCorner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PageScene.h"

namespace imgrectify::testing {
namespace {

double Distance(TPagePoint a, TPagePoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

TPagePoint Offset(TPagePoint p, double length, double angle) {
    return {p.X + length * std::cos(angle), p.Y + length * std::sin(angle)};
}

// A corner dropped 8 screen pixels off a page corner lands on it, at the view's scale and when
// zoomed out to a quarter (12 screen pixels of reach are then 48 picture pixels). These photos
// are blurred, grainy and compressed, and a desk edge may end right at a page corner whose
// own edge there has the desk's brightness: "on it" is within two and a half pixels.
TEST(SnapCorner, PullsANearbyCornerOntoThePageCorner) {
    for (double zoom : {1.0, 0.25}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            TSceneRecipe recipe;
            recipe.seed = seed;
            recipe.width = 1400;
            recipe.height = 1000;
            const TPageScene scene = MakePageScene(recipe);
            for (int i = 0; i < 4; ++i) {
                const TPagePoint dropped = Offset(scene.corners[i], 8 / zoom, 0.7 + 1.3 * i);
                const auto snapped = SnapCorner(scene.picture, dropped, 12 / zoom);
                ASSERT_TRUE(snapped) << "zoom " << zoom << ", seed " << seed << ", corner " << i;
                EXPECT_LE(Distance(*snapped, scene.corners[i]), 2.5)
                    << "zoom " << zoom << ", seed " << seed << ", corner " << i << " went to "
                    << snapped->X << "," << snapped->Y;
            }
        }
    }
}

TEST(SnapCorner, CornersOfCleanPagesAreWithinHalfAPixel) {
    TSceneRecipe recipe;
    recipe.clean = true;
    recipe.plainDesk = true;
    const TPageScene scene = MakePageScene(recipe);
    for (int i = 0; i < 4; ++i) {
        const auto snapped = SnapCorner(scene.picture, Offset(scene.corners[i], 6, 2.0 * i), 12);
        ASSERT_TRUE(snapped) << "corner " << i;
        EXPECT_LE(Distance(*snapped, scene.corners[i]), 0.5) << "corner " << i;
    }
}

// No corner nearby, no move: plain desk, the middle of a page's edge, the middle of the page,
// a point beyond the picture, a corner farther off than the reach.
TEST(SnapCorner, LeavesPointsAwayFromCornersAlone) {
    TSceneRecipe recipe;
    recipe.plainDesk = true;
    recipe.width = 1400;
    recipe.height = 1000;
    const TPageScene scene = MakePageScene(recipe);
    const auto& c = scene.corners;
    const TPagePoint middleOfEdge = {(c[0].X + c[1].X) / 2, (c[0].Y + c[1].Y) / 2};
    const TPagePoint middleOfPage = {(c[0].X + c[2].X) / 2, (c[0].Y + c[2].Y) / 2};
    struct TCase {
        const char* name;
        TPagePoint at;
    };
    const TCase cases[] = {
        {"plain desk", {20, 20}},
        {"middle of an edge", middleOfEdge},
        {"middle of the page", middleOfPage},
        {"beyond the picture", {-500, -500}},
        {"corner out of reach", Offset(c[2], 20, 0.3)},
    };
    for (const TCase& k : cases) {
        const auto snapped = SnapCorner(scene.picture, k.at, 12);
        EXPECT_FALSE(snapped) << k.name << ": moved to " << snapped->X << "," << snapped->Y;
    }
    EXPECT_FALSE(SnapCorner(TBitmap(), {0, 0}, 12));
}

}  // namespace
}  // namespace imgrectify::testing
