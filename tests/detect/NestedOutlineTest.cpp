// An outline that takes in a strip of what lies behind a sheet, told from one that takes in more
// of the sheet, on drawn pictures whose parts are known.
#include "detect/NestedOutline.h"

#include "DrawnSheets.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace imgrectify::detect {
namespace {

using testing::FoldedSheet;
using testing::Print;
using testing::SheetBeforeAGarden;
using testing::SheetOutline;

// A sheet (x 150-400, y 80-420) held up before a lit wall, in its own shade, and a dark curtain
// from x 470 on.
cv::Mat SheetBeforeAWall() {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(200, 208, 214));
    picture.colRange(470, 640).setTo(cv::Scalar(60, 45, 45));
    picture(cv::Rect(150, 80, 250, 340)).setTo(cv::Scalar(160, 166, 170));
    Print(picture, 175, 375, 110, 390);
    return picture;
}

TEST(NestedOutline, TellsWhatLiesBehindFromMoreOfTheSheet) {
    struct TCase {
        const char* name;
        cv::Mat picture;
        TCandidate outer, inner;
        bool behind;
    };
    const TCase cases[] = {
        {"the sheet and the wall up to the curtain", SheetBeforeAWall(), SheetOutline(150, 470), SheetOutline(150, 400), true},
        {"the same, the sheet's other corners first", SheetBeforeAWall(), SheetOutline(150, 470),
         {{cv::Point2d(400, 420), cv::Point2d(150, 420), cv::Point2d(150, 80), cv::Point2d(400, 80)}, {0, 1, 2, 3}, 0},
         true},
        // The sides along the cut are the picture's frame, which shows no edge anywhere.
        {"the sides along the cut are the frame", SheetBeforeAWall(), SheetOutline(150, 470, {-1, 1, -1, 3}),
         SheetOutline(150, 400, {-1, 1, -1, 3}), false},
        {"the sheet and a garden through the window behind", SheetBeforeAGarden(400), SheetOutline(150, 470), SheetOutline(150, 400),
         true},
        {"a folded sheet and one half of it", FoldedSheet(), SheetOutline(150, 470), SheetOutline(150, 310), false},
        {"a folded sheet, one half in a room's warm shade", FoldedSheet(cv::Scalar(95, 120, 140)), SheetOutline(150, 470),
         SheetOutline(150, 310), false},
        {"the sheet and a part of it cut at a line of print", FoldedSheet(), SheetOutline(150, 470), SheetOutline(150, 390), false},
        {"an outline that is not the other cut short", SheetBeforeAWall(), SheetOutline(150, 470),
         {{cv::Point2d(180, 100), cv::Point2d(400, 100), cv::Point2d(400, 420), cv::Point2d(180, 420)}, {0, 1, 2, 3}, 0},
         false},
    };
    for (const TCase& c : cases) {
        cv::Mat picture;
        cv::GaussianBlur(c.picture, picture, cv::Size(), 1.0);
        EXPECT_EQ(TakesInWhatLiesBehind(picture, c.outer, c.inner), c.behind) << c.name;
    }
}

}  // namespace
}  // namespace imgrectify::detect
