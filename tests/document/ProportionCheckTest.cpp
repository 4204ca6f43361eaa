// Whether a result sized by the edges is likely squashed: pinhole views of rectangles of known
// width:height, against the edge rule's size for the same corners.
#include <gtest/gtest.h>

#include <cmath>

#include "document/ProportionCheck.h"
#include "document/StraightenStep.h"
#include "support/CoordinatePicture.h"
#include "support/PinholeView.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

constexpr int kWidth = 320, kHeight = 240;

std::array<TPointF, 4> Rounded(std::array<TPointF, 4> corners) {
    for (TPointF& p : corners) p = {std::round(p.X), std::round(p.Y)};
    return corners;
}

TStraightenOptions Sized(TAspectMode mode) {
    TStraightenOptions options;
    options.sizing.mode = mode;
    return options;
}

struct TCase {
    const char* name;
    double ratio, tilt, pan;
    TAspectMode mode;
    std::optional<double> expected;  // the estimate reported, within 2%; nothing when none
};

}  // namespace

TEST(ProportionCheckTest, ReportsTheEstimateOnlyWhereTheEdgesSquashTheRegion) {
    const TCase cases[] = {
        {"A4 tilted back 45 degrees", 1 / std::sqrt(2.0), 45, 0, TAspectMode::Edges, 1 / std::sqrt(2.0)},
        {"A4 turned 40 degrees sideways", 1 / std::sqrt(2.0), 0, 40, TAspectMode::Edges, 1 / std::sqrt(2.0)},
        {"A4 seen square on", 1 / std::sqrt(2.0), 0, 0, TAspectMode::Edges, std::nullopt},
        {"4:3 tilted a little", 4.0 / 3, 8, 0, TAspectMode::Edges, std::nullopt},
        {"A4 tilted, by the true proportions already", 1 / std::sqrt(2.0), 45, 0, TAspectMode::Camera, std::nullopt},
        {"A4 tilted, snapped to paper", 1 / std::sqrt(2.0), 45, 0, TAspectMode::Paper, std::nullopt},
    };
    const TBitmap picture = CoordinatePicture(kWidth, kHeight);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto corners =
            Rounded(PinholeView(kWidth, kHeight, c.ratio, FocalPixels(28, kWidth, kHeight), c.tilt, c.pan, 0));
        TBitmap output;
        const TStraightenOptions options = Sized(c.mode);
        const TSizingResult sized = StraightenRegion(picture, corners, output, TCornerOrder::Keep, options);
        const auto reported = TrueRatioIfOff(corners, kWidth, kHeight, options, sized);
        ASSERT_EQ(reported.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_NEAR(*reported / *c.expected, 1, 0.02);
        }
    }
}

// The straightening step carries the check's answer, for corners in any order.
TEST(ProportionCheckTest, TheStraighteningStepCarriesIt) {
    const TBitmap picture = CoordinatePicture(kWidth, kHeight);
    auto corners = Rounded(PinholeView(kWidth, kHeight, 1 / std::sqrt(2.0), FocalPixels(28, kWidth, kHeight), 45, 0, 0));
    std::swap(corners[0], corners[2]);
    const TStraightened squashed = StraightenStep(picture, {}, true, corners, TCornerOrder::Sort, {});
    ASSERT_TRUE(squashed.trueRatio.has_value());
    EXPECT_NEAR(*squashed.trueRatio, 1 / std::sqrt(2.0), 0.015);
    TStraightening camera;
    camera.options = Sized(TAspectMode::Camera);
    EXPECT_FALSE(StraightenStep(picture, {}, true, corners, TCornerOrder::Sort, camera).trueRatio);
}
