#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "engine/StraightenQuadRecord.h"
#include "ork/Error.h"
#include "ork/MathError.h"

namespace imgrectify {
namespace {

TEST(StraightenQuadRecord, OrdersTheCornersUnlessToldToKeepThem) {
    const TBitmap source = testing::CoordinatePicture(200, 150);
    // Dragged up and left: corner 1 is the bottom-right one.
    const std::array<TPoint, 4> dragged{{{110, 70}, {10, 70}, {10, 20}, {110, 20}}};

    TBitmap sorted;
    TQuadRecord record{dragged, &sorted};
    StraightenQuadRecord(source, record);
    TBitmap expected;
    RectifyQuad(source, expected, {10, 20}, {110, 20}, {110, 70}, {10, 70});
    ASSERT_EQ(sorted.Width(), expected.Width());
    EXPECT_EQ(0, std::memcmp(sorted.ConstBits(), expected.ConstBits(), expected.ByteCount()));

    TBitmap kept;
    TQuadRecord keptRecord{dragged, &kept};
    StraightenQuadRecord(source, keptRecord, TCornerOrder::Keep);
    EXPECT_EQ(keptRecord.Corners, dragged);
    // Kept in drag order, corner 1 (110, 70) lands top-left: the region comes out turned half a
    // circle, and pixel (50, 25) samples (60.505, 45.510).
    EXPECT_EQ(testing::OutputColor(kept, 50, 25),
              testing::Average(testing::CoordinateColor(61, 46), testing::CoordinateColor(60, 45)));
}

TEST(StraightenQuadRecord, RefusesAnOutlineWithoutAreaButReportsTheSolverFirst) {
    const TBitmap source = testing::CoordinatePicture(200, 150);
    TBitmap output;
    TQuadRecord flat{{{{10, 20}, {110, 20}, {110, 20}, {10, 20}}}, &output};
    try {
        StraightenQuadRecord(source, flat);
        FAIL();
    } catch (const EMathError&) {
        FAIL() << "a flat row solves without error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "所选区域没有面积，无法矫正");
    }
    TQuadRecord origin{{}, &output};
    EXPECT_THROW(StraightenQuadRecord(source, origin), EMathError);
}

}  // namespace
}  // namespace imgrectify
