// Quadrilateral tests of the candidate builder.
#include <gtest/gtest.h>

#include <cmath>

#include "detect/Geometry.h"

namespace imgrectify::detect {
namespace {

// A quadrilateral with a right angle at (0, 0) and the corner at (100, 0) of the given inner
// angle: the side from there leaves at that angle to the bottom side.
TQuad WithCornerAngle(double degrees) {
    const double a = degrees * CV_PI / 180;
    const cv::Point2d far(100 - 80 * std::cos(a), 80 * std::sin(a));
    return {cv::Point2d(0, 0), cv::Point2d(100, 0), far, cv::Point2d(0, far.y)};
}

TEST(Geometry, ConvexWithAnglesTellsCornersTooSharpOrTooFlat) {
    const struct {
        TQuad quad;
        bool convexWithAngles;
    } cases[] = {
        {WithCornerAngle(90), true},
        {WithCornerAngle(30.5), true},
        {WithCornerAngle(29.5), false},
        {WithCornerAngle(149.5), true},
        {WithCornerAngle(150.5), false},
        {{cv::Point2d(0, 0), cv::Point2d(100, 0), cv::Point2d(30, 30), cv::Point2d(0, 100)}, false},  // concave
        {{cv::Point2d(0, 0), cv::Point2d(100, 0), cv::Point2d(100, 0), cv::Point2d(0, 100)}, false},  // a side of no length
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsConvexWithAngles(c.quad, 30 * CV_PI / 180), c.convexWithAngles) << c.quad[2];
        // The same outline the other way round, from another corner.
        const TQuad reversed = {c.quad[2], c.quad[1], c.quad[0], c.quad[3]};
        EXPECT_EQ(IsConvexWithAngles(reversed, 30 * CV_PI / 180), c.convexWithAngles) << c.quad[2];
    }
}

}  // namespace
}  // namespace imgrectify::detect
