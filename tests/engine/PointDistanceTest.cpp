#include <gtest/gtest.h>

#include <climits>

#include "engine/PointDistance.h"

namespace imgrectify {
namespace {

TEST(PointDistance, EuclideanWithThirtyTwoBitWrappingSquares) {
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(PointDistance(3, 4, 0, 0), 5.0);
    EXPECT_EQ(PointDistance(-7, -7, -7, -7), 0.0);
    EXPECT_EQ(PointDistance(0, 0, 46340, 0), 46340.0);
    EXPECT_EQ(PointDistance(0, 46340, 0, 0), 46340.0);
    // 46341^2 exceeds 2^31 - 1 and wraps negative: no root, distance 0.
    EXPECT_EQ(PointDistance(0, 0, 46341, 0), 0.0);
    EXPECT_EQ(PointDistance(0, 0, 0, -46341), 0.0);
    // The difference itself wraps too: INT_MIN - 1 is INT_MAX.
    EXPECT_EQ(PointDistance(INT_MIN, 0, 1, 0), PointDistance(INT_MAX, 0, 0, 0));
    // The root is taken in extended precision and rounded once more to double.
    EXPECT_DOUBLE_EQ(PointDistance(20, 10, 180, 30), 161.24515496597098);
}

}  // namespace
}  // namespace imgrectify
