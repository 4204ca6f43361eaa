#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Mapping.h"
#include "engine/RectifyQuad.h"
#include "ork/MathError.h"

namespace imgrectify {
namespace {

using testing::Average;
using testing::CoordinateColor;
using testing::CoordinatePicture;
using testing::OutputColor;

// The bit fields decide where a 32-bit pixel keeps its channels: straightening reads the colours
// they describe, not the bytes in blue, green, red order.
TEST(RectifyQuad, ThirtyTwoBitFieldsInAnotherOrderKeepTheirColours) {
    const TBitmap blueFirst = CoordinatePicture(60, 40);
    const TBitmap redFirst = testing::RedFirstPicture(blueFirst);
    for (int threads : {1, 2}) {
        TBitmap expected, actual;
        RectifyQuad(blueFirst, expected, {3, 2}, {55, 6}, {50, 37}, {1, 30}, threads);
        RectifyQuad(redFirst, actual, {3, 2}, {55, 6}, {50, 37}, {1, 30}, threads);
        ASSERT_EQ(actual.Width(), expected.Width());
        ASSERT_EQ(actual.Height(), expected.Height());
        for (int y = 0; y < actual.Height(); ++y)
            for (int x = 0; x < actual.Width(); ++x)
                ASSERT_EQ(OutputColor(actual, x, y), OutputColor(expected, x, y)) << x << ", " << y;
    }
}

TEST(RectifyQuad, WorkedTrapezoid) {
    const TPoint p1{20, 10}, p2{180, 30}, p3{170, 130}, p4{30, 120};
    const TOutputSize size = ComputeOutputSize(p1, p2, p3, p4);
    EXPECT_EQ(size.width, 161);
    EXPECT_EQ(size.height, 110);

    const TMapping mapping = SolveMapping(p1, p2, p3, p4, 161, 110);
    const double expected[9] = {0,         0.914974,   -0.107416, -0.000340563, -0.0843366,
                                -0.00112619, -16.4742, -5.42454,  0.855479};
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR(mapping.m[k], expected[k], std::abs(expected[k]) * 5e-6) << "m" << k;

    const TSourcePoint corner00 = MapPixelCoordinates(mapping, 0, 0);
    EXPECT_NEAR(corner00.sx, 18.8072, 1e-4);
    EXPECT_NEAR(corner00.sy, 8.7024, 1e-4);

    const TBitmap source = CoordinatePicture(200, 150);
    TBitmap output;
    RectifyQuad(source, output, p1, p2, p3, p4);
    ASSERT_EQ(output.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(output.Width(), 161);
    ASSERT_EQ(output.Height(), 110);
    EXPECT_EQ(OutputColor(output, 0, 0), Average(CoordinateColor(19, 9), CoordinateColor(18, 8)));
    EXPECT_EQ(OutputColor(output, 160, 0), Average(CoordinateColor(179, 29), CoordinateColor(179, 28)));
    EXPECT_EQ(OutputColor(output, 0, 109), Average(CoordinateColor(29, 119), CoordinateColor(28, 119)));
    EXPECT_EQ(OutputColor(output, 160, 109), CoordinateColor(169, 129));
}

TEST(RectifyQuad, AxisParallelRectangleSamplesAlongTheMapping) {
    const TBitmap source = CoordinatePicture(200, 150);
    TBitmap output;
    RectifyQuad(source, output, {10, 20}, {110, 20}, {110, 70}, {10, 70});
    ASSERT_EQ(output.Width(), 100);
    ASSERT_EQ(output.Height(), 50);
    EXPECT_EQ(OutputColor(output, 0, 0), Average(CoordinateColor(9, 19), CoordinateColor(8, 18)));
    EXPECT_EQ(OutputColor(output, 99, 49), Average(CoordinateColor(109, 69), CoordinateColor(108, 68)));
    EXPECT_EQ(OutputColor(output, 50, 25), CoordinateColor(59, 44));
}

TEST(RectifyQuad, PositionsLeftOfAndAboveThePictureReadWhite) {
    const TBitmap source = CoordinatePicture(200, 150);
    TBitmap output;
    RectifyQuad(source, output, {0, 0}, {100, 0}, {100, 50}, {0, 50});
    ASSERT_EQ(output.Width(), 100);
    ASSERT_EQ(output.Height(), 50);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(OutputColor(output, x, 0), kWhite) << x;
    for (int y = 0; y < 50; ++y) EXPECT_EQ(OutputColor(output, 0, y), kWhite) << y;
    EXPECT_NE(OutputColor(output, 1, 1), kWhite);
}

TEST(RectifyQuad, BlackEdgePixelAveragedWithOutsideWhiteGives127) {
    // The top edge is half as long as the bottom one, so output column 0 samples x between
    // -1 and -0.5 along the left edge: rounded to -1 (outside, white), truncated to 0 (black).
    TBitmap source(200, 200, TPixelFormat::pf24bit);  // all black
    const TPoint p1{0, 0}, p2{50, 0}, p3{100, 100}, p4{0, 100};
    TBitmap output;
    RectifyQuad(source, output, p1, p2, p3, p4);
    const TMapping mapping = SolveMapping(p1, p2, p3, p4, output.Width(), output.Height());
    int straddling = 0;
    for (int j = 0; j < output.Height(); ++j) {
        const TSourcePosition p = MapPixelExact(mapping, 0, j);
        if (p.xr == -1 && p.xt == 0 && p.yt >= 0 && p.yt < 200) {
            ++straddling;
            EXPECT_EQ(OutputColor(output, 0, j), 0x7F7F7Fu) << "row " << j;
        }
    }
    EXPECT_GT(straddling, 10);
}

TEST(RectifyQuad, EmptySourceGivesAllWhiteOutputOfTheComputedSize) {
    const TBitmap empty;
    TBitmap output;
    RectifyQuad(empty, output, {3, 4}, {33, 4}, {33, 24}, {3, 24});
    ASSERT_EQ(output.Width(), 30);
    ASSERT_EQ(output.Height(), 20);
    EXPECT_EQ(output.PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(OutputColor(output, x, y), kWhite);
}

TEST(RectifyQuad, LongerBottomAndRightEdgesDecideTheSize) {
    const TOutputSize size = ComputeOutputSize({10, 10}, {20, 10}, {60, 90}, {0, 70});
    EXPECT_EQ(size.width, 63);   // bottom edge (60,90)-(0,70): 63.2 > top 10
    EXPECT_EQ(size.height, 89);  // right edge (60,90)-(20,10): 89.4 > left 60.8
}

struct DegenerateCase {
    const char* name;
    TPoint p1, p2, p3, p4;
    int width, height;
    bool fails;  // with the division-by-zero error
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class DegenerateOutline : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateOutline, EndsAsTheExtendedEvaluationDecides) {
    const DegenerateCase& c = GetParam();
    const TBitmap source = CoordinatePicture(300, 400);
    TBitmap output;
    if (c.fails) {
        try {
            RectifyQuad(source, output, c.p1, c.p2, c.p3, c.p4);
            FAIL() << "expected the division-by-zero error";
        } catch (const EMathError& e) {
            EXPECT_EQ(e.Kind(), TMathErrorKind::DivisionByZero);
        }
    } else {
        EXPECT_NO_THROW(RectifyQuad(source, output, c.p1, c.p2, c.p3, c.p4));
    }
    EXPECT_EQ(output.Width(), c.width);
    EXPECT_EQ(output.Height(), c.height);
    EXPECT_EQ(output.PixelFormat(), TPixelFormat::pf24bit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateOutline,
    ::testing::Values(
        DegenerateCase{"AllAtOrigin", {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, 0, true},
        DegenerateCase{"AllAt100_50", {100, 50}, {100, 50}, {100, 50}, {100, 50}, 0, 0, true},
        DegenerateCase{"AllAt37_211", {37, 211}, {37, 211}, {37, 211}, {37, 211}, 0, 0, false},
        DegenerateCase{"AllAt241_310", {241, 310}, {241, 310}, {241, 310}, {241, 310}, 0, 0, false},
        DegenerateCase{"FlatRow", {10, 20}, {110, 20}, {110, 20}, {10, 20}, 100, 0, false},
        DegenerateCase{"ThreeCollinear", {0, 0}, {50, 0}, {100, 0}, {0, 40}, 108, 50, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imgrectify
