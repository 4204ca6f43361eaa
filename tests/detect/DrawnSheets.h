#pragma once
// Drawn pictures of sheets whose parts are known, 640 x 480, the sheet between y 80 and 420, for
// telling more of a sheet from what lies beside or behind it.
#include <array>

#include <opencv2/imgproc.hpp>

#include "detect/QuadCandidates.h"

namespace imgrectify::detect::testing {

// The upright outline from (x0, y0) to (x1, y1), clockwise from the top-left, each side its own line.
inline TCandidate UprightOutline(double x0, double y0, double x1, double y1, std::array<int, 4> sides = {0, 1, 2, 3}) {
    return {{cv::Point2d(x0, y0), cv::Point2d(x1, y0), cv::Point2d(x1, y1), cv::Point2d(x0, y1)}, sides, 0};
}

// The outline of a drawn sheet, or of a part of it, from x0 to x1.
inline TCandidate SheetOutline(double x0, double x1, std::array<int, 4> sides = {0, 1, 2, 3}) {
    return UprightOutline(x0, 80, x1, 420, sides);
}

// Print: rows of dark words on the paper between x0 and x1.
inline void Print(cv::Mat& picture, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; y += 14) {
        for (int x = x0; x < x1 - 30; x += 46) cv::rectangle(picture, cv::Rect(x, y, 34, 4), cv::Scalar(40, 40, 40), -1);
    }
}

// A sheet (x 150-470) on a dark desk, folded at x 310, its right half in shade.
inline cv::Mat FoldedSheet(cv::Scalar shade = cv::Scalar(185, 188, 190)) {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(70, 80, 90));
    picture(cv::Rect(150, 80, 160, 340)).setTo(cv::Scalar(225, 228, 230));
    picture(cv::Rect(310, 80, 160, 340)).setTo(shade);
    Print(picture, 170, 300, 110, 390);
    Print(picture, 330, 460, 110, 390);
    return picture;
}

// A sheet (x 150 to sheetRight) held up before a window (from sheetRight to x 470, within a dark
// frame whose edges run on along the sheet's top and bottom sides and close the window at x 470)
// onto a garden: blotches of leaves and sky, changing from place to place.
inline cv::Mat SheetBeforeAGarden(int sheetRight) {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(50, 60, 75));
    cv::RNG random(7);
    for (int y = 80; y < 420; y += 10) {
        for (int x = sheetRight; x < 470; x += 10) {
            const bool sky = random.uniform(0, 3) == 0;
            picture(cv::Rect(x, y, 10, 10))
                .setTo(sky ? cv::Scalar(230, 190, 150)
                           : cv::Scalar(random.uniform(20, 90), random.uniform(90, 200), random.uniform(30, 110)));
        }
    }
    picture(cv::Rect(150, 80, sheetRight - 150, 340)).setTo(cv::Scalar(215, 220, 222));
    Print(picture, 175, sheetRight - 25, 110, 390);
    return picture;
}

}  // namespace imgrectify::detect::testing
