// A frame printed on a sheet told from a page lying on other sheets, on drawn pictures whose
// parts are known.
#include "detect/PrintedFrame.h"

#include "DrawnSheets.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace imgrectify::detect {
namespace {

using testing::Print;
using testing::UprightOutline;

// A sheet (x 150-490, y 80-420) on a dark desk.
cv::Mat Sheet() {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(70, 80, 90));
    picture(cv::Rect(150, 80, 340, 340)).setTo(cv::Scalar(225, 228, 230));
    return picture;
}

// The sheet with a frame printed 30 pixels in from its edges, engraved all over as on a banknote.
cv::Mat SheetWithAPrintedFrame() {
    cv::Mat picture = Sheet();
    picture(cv::Rect(180, 110, 280, 280)).setTo(cv::Scalar(60, 75, 65));
    for (int k = 0; k < 280; k += 14) {
        cv::line(picture, cv::Point(180 + k, 110), cv::Point(180, 110 + k), cv::Scalar(170, 185, 175), 2);
        cv::line(picture, cv::Point(460 - k, 390), cv::Point(460, 390 - k), cv::Scalar(170, 185, 175), 2);
    }
    return picture;
}

// A smaller sheet (x 180-460, y 110-390), printed, lying on the larger one.
cv::Mat SheetOnALargerSheet() {
    cv::Mat picture = Sheet();
    picture(cv::Rect(180, 110, 280, 280)).setTo(cv::Scalar(235, 236, 238));
    Print(picture, 200, 440, 140, 370);
    return picture;
}

TEST(PrintedFrame, TellsPrintOnTheSheetFromASheetOnAnother) {
    struct TCase {
        const char* name;
        cv::Mat picture;
        TCandidate inner;
        bool printed;
    };
    const TCandidate print = UprightOutline(180, 110, 460, 390);
    const TCase cases[] = {
        {"a frame printed on a sheet", SheetWithAPrintedFrame(), print, true},
        {"a smaller printed sheet on a larger one", SheetOnALargerSheet(), print, false},
        {"the frame reaching the sheet's edge on one side", SheetWithAPrintedFrame(), UprightOutline(152, 110, 460, 390), false},
    };
    const TCandidate sheet = UprightOutline(150, 80, 490, 420);
    for (const TCase& c : cases) {
        cv::Mat picture;
        cv::GaussianBlur(c.picture, picture, cv::Size(), 1.0);
        EXPECT_EQ(PrintedOnTheSheet(picture, c.inner, sheet), c.printed) << c.name;
    }
}

}  // namespace
}  // namespace imgrectify::detect
