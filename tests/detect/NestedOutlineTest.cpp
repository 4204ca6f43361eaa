// An outline that takes in a strip of what lies behind a sheet, told from one that takes in more
// of the sheet, on drawn pictures whose parts are known.
#include "detect/NestedOutline.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace imgrectify::detect {
namespace {

// Print: rows of dark words on the paper between x0 and x1.
void Print(cv::Mat& picture, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; y += 14) {
        for (int x = x0; x < x1 - 30; x += 46) cv::rectangle(picture, cv::Rect(x, y, 34, 4), cv::Scalar(40, 40, 40), -1);
    }
}

// A sheet (x 150-400, y 80-420) held up before a lit wall, in its own shade, and a dark curtain
// from x 470 on.
cv::Mat SheetBeforeAWall() {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(200, 208, 214));
    picture.colRange(470, 640).setTo(cv::Scalar(60, 45, 45));
    picture(cv::Rect(150, 80, 250, 340)).setTo(cv::Scalar(160, 166, 170));
    Print(picture, 175, 375, 110, 390);
    return picture;
}

// A sheet (x 150-400, y 80-420) held up before a window onto a garden (x 400-470 within a
// dark frame, whose edges run on along the sheet's top and bottom sides and close the window at
// x 470): blotches of leaves and sky, changing from place to place.
cv::Mat SheetBeforeAGarden() {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(50, 60, 75));
    cv::RNG random(7);
    for (int y = 80; y < 420; y += 10) {
        for (int x = 400; x < 470; x += 10) {
            const bool sky = random.uniform(0, 3) == 0;
            const cv::Scalar colour = sky ? cv::Scalar(230, 190, 150) : cv::Scalar(random.uniform(20, 90), random.uniform(90, 200), random.uniform(30, 110));
            picture(cv::Rect(x, y, 10, 10)).setTo(colour);
        }
    }
    picture(cv::Rect(150, 80, 250, 340)).setTo(cv::Scalar(215, 220, 222));
    Print(picture, 175, 375, 110, 390);
    return picture;
}

// A sheet (x 150-470, y 80-420) on a dark desk, folded at x 310, its right half in less light,
// or in the warmer shade of a room.
cv::Mat FoldedSheet(cv::Scalar shade = cv::Scalar(185, 188, 190)) {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(70, 80, 90));
    picture(cv::Rect(150, 80, 160, 340)).setTo(cv::Scalar(225, 228, 230));
    picture(cv::Rect(310, 80, 160, 340)).setTo(shade);
    Print(picture, 170, 300, 110, 390);
    Print(picture, 330, 460, 110, 390);
    return picture;
}

TCandidate Outline(double x0, double x1, std::array<int, 4> sides = {0, 1, 2, 3}) {
    return {{cv::Point2d(x0, 80), cv::Point2d(x1, 80), cv::Point2d(x1, 420), cv::Point2d(x0, 420)}, sides, 0};
}

TEST(NestedOutline, TellsWhatLiesBehindFromMoreOfTheSheet) {
    struct TCase {
        const char* name;
        cv::Mat picture;
        TCandidate outer, inner;
        bool behind;
    };
    const TCase cases[] = {
        {"the sheet and the wall up to the curtain", SheetBeforeAWall(), Outline(150, 470), Outline(150, 400), true},
        {"the same, the sheet's other corners first", SheetBeforeAWall(), Outline(150, 470),
         {{cv::Point2d(400, 420), cv::Point2d(150, 420), cv::Point2d(150, 80), cv::Point2d(400, 80)}, {0, 1, 2, 3}, 0},
         true},
        // The sides along the cut are the picture's frame, which shows no edge anywhere.
        {"the sides along the cut are the frame", SheetBeforeAWall(), Outline(150, 470, {-1, 1, -1, 3}),
         Outline(150, 400, {-1, 1, -1, 3}), false},
        {"the sheet and a garden through the window behind", SheetBeforeAGarden(), Outline(150, 470), Outline(150, 400),
         true},
        {"a folded sheet and one half of it", FoldedSheet(), Outline(150, 470), Outline(150, 310), false},
        {"a folded sheet, one half in a room's warm shade", FoldedSheet(cv::Scalar(95, 120, 140)), Outline(150, 470),
         Outline(150, 310), false},
        {"the sheet and a part of it cut at a line of print", FoldedSheet(), Outline(150, 470), Outline(150, 390), false},
        {"an outline that is not the other cut short", SheetBeforeAWall(), Outline(150, 470),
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
