// Whether an inside is among the brighter things of its picture, on drawn pictures whose parts
// are known: an inside of 200 x 240 pixels at (200, 120) of a 640 x 480 picture.
#include "detect/PaperLook.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace imgrectify::detect {
namespace {

const cv::Rect kInside(200, 120, 200, 240);

TQuad InsideQuad() {
    const cv::Point2d tl(kInside.x, kInside.y), br(kInside.x + kInside.width - 1, kInside.y + kInside.height - 1);
    return {tl, cv::Point2d(br.x, tl.y), br, cv::Point2d(tl.x, br.y)};
}

// Rows of dark words over the given share of the inside's height.
void Print(cv::Mat& picture, double share) {
    const int rows = static_cast<int>(share * kInside.height / 4);
    for (int r = 0; r < rows; ++r) {
        picture(cv::Rect(kInside.x + 10, kInside.y + 8 * r, kInside.width - 20, 4)).setTo(cv::Scalar(30, 30, 30));
    }
}

TEST(PaperLook, ToneFallsOnlyForAnInsideDarkerThanMostOfThePicture) {
    struct TCase {
        const char* name;
        int surround, inside;
        double print;  // share of the inside's rows printed
        bool dark;     // darker than most of the picture
    };
    const TCase cases[] = {
        {"white sheet on a grey desk", 120, 235, 0.2, false},
        {"densely printed sheet: its paper, not its print, is its level", 120, 235, 0.7, false},
        {"sheet in shadow on a darker desk", 80, 140, 0.2, false},
        {"dark window pane on a pale wall", 190, 50, 0, true},
        {"dark card on a light desk", 215, 60, 0, true},
    };
    for (const TCase& c : cases) {
        cv::Mat picture(480, 640, CV_8UC3, cv::Scalar::all(c.surround));
        picture(kInside).setTo(cv::Scalar::all(c.inside));
        Print(picture, c.print);
        const TPaperLook look = PaperLook(picture, InsideQuad(), TPictureLevels(picture));
        if (c.dark) {
            // Lower, yet not so low that a dark card could not still be the page.
            EXPECT_LT(look.tone, 0.8) << c.name;
            EXPECT_GE(look.tone, 0.6) << c.name;
        } else {
            EXPECT_EQ(look.tone, 1.0) << c.name;
        }
    }
}

}  // namespace
}  // namespace imgrectify::detect
