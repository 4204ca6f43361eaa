#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/SortCorners.h"

namespace imgrectify {
namespace {

using Corners = std::array<TPoint, 4>;

struct SortCase {
    const char* name;
    Corners start;
    Corners expected;
    int passes;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortCornersCase : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortCornersCase, ReachesTheExpectedOrderInTheExpectedPasses) {
    Corners corners = GetParam().start;
    EXPECT_EQ(SortCorners(corners, 3), GetParam().passes);
    EXPECT_EQ(corners, GetParam().expected);
}

const TPoint tl{10, 10}, tr{50, 20}, br{60, 210}, bl{20, 200};

INSTANTIATE_TEST_SUITE_P(
    Cases, SortCornersCase,
    ::testing::Values(
        SortCase{"OrderedRectangle", {{{0, 0}, {10, 0}, {10, 6}, {0, 6}}}, {{{0, 0}, {10, 0}, {10, 6}, {0, 6}}}, 1},
        SortCase{"CounterClockwiseRectangle", {{{0, 0}, {0, 6}, {10, 6}, {10, 0}}}, {{{0, 0}, {10, 0}, {10, 6}, {0, 6}}}, 3},
        // The four orders a fresh drag leaves, by drag direction.
        SortCase{"DragDownRight", {{tl, tr, br, bl}}, {{tl, tr, br, bl}}, 1},
        SortCase{"DragDownLeft", {{tr, tl, bl, br}}, {{tl, tr, br, bl}}, 2},
        SortCase{"DragUpRight", {{bl, br, tr, tl}}, {{tl, tr, br, bl}}, 2},
        SortCase{"DragUpLeft", {{br, bl, tl, tr}}, {{tl, tr, br, bl}}, 2},
        // Stops at another arrangement that satisfies the four inequalities.
        SortCase{"LeaningStopsEarly", {{tl, bl, tr, br}}, {{tl, bl, br, tr}}, 2},
        SortCase{"SelfCrossing", {{tl, tr, bl, br}}, {{tl, tr, br, bl}}, 2},
        SortCase{"Diamond", {{{50, 0}, {100, 50}, {50, 100}, {0, 50}}}, {{{50, 0}, {100, 50}, {50, 100}, {0, 50}}}, 1},
        // Equal coordinates keep exchanging until the pass limit and end where they began.
        SortCase{"AllEqual", {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}}, {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}}, 11},
        SortCase{"ZeroWidth", {{{5, 5}, {5, 5}, {5, 9}, {5, 9}}}, {{{5, 5}, {5, 5}, {5, 9}, {5, 9}}}, 11},
        SortCase{"ZeroHeight", {{{5, 5}, {9, 5}, {9, 5}, {5, 5}}}, {{{5, 5}, {9, 5}, {9, 5}, {5, 5}}}, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortCorners, EveryOrderOfARectangleEndsTopLeftTopRightBottomRightBottomLeft) {
    const Corners rectangle{{{3, 4}, {40, 4}, {40, 25}, {3, 25}}};
    std::array<int, 4> order{0, 1, 2, 3};
    int permutations = 0;
    do {
        Corners corners;
        for (size_t k = 0; k < 4; ++k) corners[k] = rectangle[static_cast<size_t>(order[k])];
        const int passes = SortCorners(corners);
        EXPECT_EQ(corners, rectangle) << order[0] << order[1] << order[2] << order[3];
        EXPECT_LE(passes, 3);
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 24);
}

TEST(SortCorners, DistinctCoordinatesAlwaysStopWithinThreePassesSatisfyingTheInequalities) {
    // Corners with pairwise different x and pairwise different y, in every start order.
    const Corners base{{{1, 3}, {9, 0}, {7, 8}, {2, 11}}};
    std::array<int, 4> order{0, 1, 2, 3};
    do {
        Corners c;
        for (size_t k = 0; k < 4; ++k) c[k] = base[static_cast<size_t>(order[k])];
        EXPECT_LE(SortCorners(c), 3);
        EXPECT_LT(c[0].X, c[1].X);
        EXPECT_LT(c[3].X, c[2].X);
        EXPECT_LT(c[0].Y, c[3].Y);
        EXPECT_LT(c[1].Y, c[2].Y);
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace imgrectify
