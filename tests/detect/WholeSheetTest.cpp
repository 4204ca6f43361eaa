// A panel of a folded sheet grown to the whole sheet, told from an outline grown over the sheets
// under it or over what lies behind it, on drawn pictures whose parts are known.
#include "detect/WholeSheet.h"

#include "DrawnSheets.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace imgrectify::detect {
namespace {

using testing::FoldedSheet;
using testing::Print;
using testing::SheetBeforeAGarden;
using testing::SheetOutline;

// A sheet (x 150-310, y 80-420) lying on a stack of larger sheets (x 140-470, y 50-450).
cv::Mat SheetOnAStack() {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(70, 80, 90));
    picture(cv::Rect(140, 50, 330, 400)).setTo(cv::Scalar(205, 208, 210));
    picture(cv::Rect(150, 80, 160, 340)).setTo(cv::Scalar(225, 228, 230));
    Print(picture, 170, 300, 110, 390);
    return picture;
}

TLineCluster Line(cv::Point2d a, cv::Point2d b) {
    TLineCluster c;
    c.line = LineThrough(a, b);
    c.spans.push_back({0, Length(b - a)});
    c.covered = Length(b - a);
    return c;
}

TEST(WholeSheet, GrowsAPanelOnlyIntoMoreOfTheSameSheet) {
    struct TCase {
        const char* name;
        cv::Mat picture;
        bool same;
    };
    const TCase cases[] = {
        {"a folded sheet, its other half in less light", FoldedSheet(cv::Scalar(185, 188, 190)), true},
        {"a folded sheet, its other half in a room's warm shade", FoldedSheet(cv::Scalar(120, 135, 150)), true},
        {"a sheet on a stack of larger sheets", SheetOnAStack(), false},
        {"a sheet before a garden through a window", SheetBeforeAGarden(310), false},
    };
    // The panel x 150-310 with its right side moved out to x 470.
    TGrownOutline grown{SheetOutline(150, 470), 1};
    for (const TCase& c : cases) {
        cv::Mat picture;
        cv::GaussianBlur(c.picture, picture, cv::Size(), 1.0);
        EXPECT_EQ(GrowsIntoTheSameSheet(picture, SheetOutline(150, 310), grown), c.same) << c.name;
    }
}

TEST(WholeSheet, MovesOneSideOutToALineAboutAsSteep) {
    const TCandidate panel = SheetOutline(150, 310);
    const std::vector<TLineCluster> lines = {
        Line({470, 0}, {472, 479}),   // beyond the right side, nearly upright: the whole sheet's edge
        Line({320, 0}, {321, 479}),   // beyond it too, but less than a tenth larger
        Line({0, 0}, {639, 479}),     // a diagonal
        Line({250, 0}, {250, 479}),   // inside the panel
        Line({660, 0}, {662, 479}),   // beyond the frame, where the sides cannot be seen to run on
    };
    const std::vector<TGrownOutline> grown = GrownOutlines(panel, lines, {640, 480});
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].side, 1);
    EXPECT_EQ(grown[0].whole.sides[1], 0);
    EXPECT_NEAR(grown[0].whole.corners[1].x, 470.3, 0.1);
    EXPECT_NEAR(grown[0].whole.corners[2].x, 471.8, 0.1);
    EXPECT_EQ(grown[0].whole.corners[0], panel.corners[0]);
    EXPECT_EQ(grown[0].whole.corners[3], panel.corners[3]);
}

}  // namespace
}  // namespace imgrectify::detect
