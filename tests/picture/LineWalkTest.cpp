#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "picture/LineWalk.h"

namespace imgrectify {
namespace {

using TPixels = std::vector<std::pair<int64_t, int64_t>>;

TPixels Walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width, int height) {
    TPixels pixels;
    TLineWalk(x0, y0, x1, y1, width, height).ForEach([&](int x, int y) { pixels.emplace_back(x, y); });
    return pixels;
}

// Every step of an unclipped line: one pixel along the major axis, the minor coordinate the
// nearest to the ideal line (|2mn - 2id| <= n), a tie going to the pixel nearer the start.
TEST(LineWalk, UnclippedLineIsTheIdealLineRoundedTowardsTheStart) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(0, 199);
    for (int line = 0; line < 3000; ++line) {
        const int32_t x0 = coordinate(random), y0 = coordinate(random);
        const int32_t x1 = coordinate(random), y1 = coordinate(random);
        const TPixels pixels = Walk(x0, y0, x1, y1, 200, 200);
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int64_t n = std::max(std::abs(dx), std::abs(dy));
        const int64_t d = xMajor ? std::abs(dy) : std::abs(dx);
        ASSERT_EQ(static_cast<int64_t>(pixels.size()), n);
        for (int64_t i = 0; i < n; ++i) {
            const auto [x, y] = pixels[i];
            const int64_t major = xMajor ? std::abs(x - x0) : std::abs(y - y0);
            const int64_t m = xMajor ? std::abs(y - y0) : std::abs(x - x0);
            ASSERT_EQ(major, i);
            const int64_t error = 2 * m * n - 2 * i * d;
            ASSERT_LE(std::abs(error), n) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " step " << i;
            if (std::abs(error) == n) {
                ASSERT_LT(error, 0) << "tie not towards the start";
            }
            // Every step goes the line's way on both axes.
            if (x != x0) {
                ASSERT_EQ((x - x0) > 0, dx > 0);
            }
            if (y != y0) {
                ASSERT_EQ((y - y0) > 0, dy > 0);
            }
        }
    }
}

TEST(LineWalk, EndPointIsExcluded) {
    EXPECT_EQ(Walk(0, 0, 3, 0, 10, 10), (TPixels{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(Walk(2, 2, 2, 0, 10, 10), (TPixels{{2, 2}, {2, 1}}));
    EXPECT_EQ(Walk(0, 0, 4, 2, 10, 10), (TPixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(Walk(4, 4, 4, 4, 10, 10).empty());
}

// The clipped walk gives exactly the pixels of the same line walked whole on a picture that
// holds all of it (shifted by 100), in the same order.
TEST(LineWalk, ClippedLineIsThePartOfTheWholeLineInsideThePicture) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> coordinate(-60, 90);
    const std::pair<int, int> sizes[] = {{30, 20}, {1, 1}, {1, 25}, {25, 1}, {2, 3}};
    for (const auto& [width, height] : sizes) {
        for (int line = 0; line < 4000; ++line) {
            const int32_t x0 = coordinate(random), y0 = coordinate(random);
            const int32_t x1 = coordinate(random), y1 = coordinate(random);
            TPixels expected;
            for (const auto& [x, y] : Walk(x0 + 100, y0 + 100, x1 + 100, y1 + 100, 400, 400)) {
                if (x >= 100 && x < 100 + width && y >= 100 && y < 100 + height)
                    expected.emplace_back(x - 100, y - 100);
            }
            ASSERT_EQ(Walk(x0, y0, x1, y1, width, height), expected)
                << width << "x" << height << ": " << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
    }
}

TEST(LineWalk, HugeCoordinatesGiveTheExactPixelsInside) {
    // Ideal y at x = 0 is 3.5 (a tie, rounded towards the start), beyond it above 3.5.
    TPixels shallow = {{0, 3}};
    for (int x = 1; x < 50; ++x) shallow.emplace_back(x, 4);
    EXPECT_EQ(Walk(-2000000000, 0, 2000000000, 7, 50, 10), shallow);

    TPixels diagonal, reversed;
    for (int k = 0; k < 10; ++k) diagonal.emplace_back(k, k);
    for (int k = 9; k >= 0; --k) reversed.emplace_back(k, k);
    EXPECT_EQ(Walk(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 10, 10), diagonal);
    EXPECT_EQ(Walk(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 10, 10), reversed);

    TPixels column;
    for (int y = 0; y < 10; ++y) column.emplace_back(5, y);
    EXPECT_EQ(Walk(5, -2000000000, 5, 2000000000, 10, 10), column);
    EXPECT_TRUE(Walk(-2000000000, -5, 2000000000, -1, 10, 10).empty());
    EXPECT_TRUE(Walk(INT32_MIN, 0, INT32_MAX, 0, 0, 0).empty());
}

}  // namespace
}  // namespace imgrectify
