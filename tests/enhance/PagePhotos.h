#pragma once
// Ground truth for the enhancement modes: flat pages of known text (tests/data/enhance) as a
// camera would see them under known light, and the measures that compare a result with the page.
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

namespace imgrectify {

// One way a page is lit and photographed. Every photo goes through the same camera: the ink is
// lifted by flare, the picture blurred a little, noise added and the result saved as JPEG.
struct TLighting {
    std::string_view name;
    // Light at the page's corners (top-left, top-right, bottom-left, bottom-right), per blue,
    // green, red channel; bilinear between them.
    cv::Vec3f corners[4];
    // A shadow polygon in page fractions (empty: none), the light it leaves, and its edge's
    // blur in page pixels (small: a hard shadow, large: a soft one).
    std::vector<cv::Point2f> shadow{};
    float shadowLight = 1.0f;
    float shadowBlur = 0.0f;
    float noise = 2.0f;   // standard deviation, 8-bit units
    float blur = 0.7f;    // standard deviation, pixels
};

const std::vector<TLighting>& Lightings();

// The flat page page-N.png (8-bit BGR) and the words on it.
cv::Mat FlatPage(int n);
std::string PageText(int n);
inline constexpr int kPageCount = 3;

// The page photographed under lighting, at the page's size (8-bit BGR); the same every time.
cv::Mat Photograph(const cv::Mat& flat, const TLighting& lighting);

// The common recipe the modes are measured against: each channel divided by its dilated (7 x 7),
// median-blurred (21) self, paper to white.
cv::Mat ReferenceBackgroundDivision(const cv::Mat& image);

// Where pages 1 and 3 hold their picture block, in page pixels.
inline const cv::Rect kPictureBlock(360, 600, 240, 170);
// Mean distance in CIE Lab (8-bit scale) between two colour pictures.
double MeanLabDistance(const cv::Mat& a, const cv::Mat& b);

double Psnr(const cv::Mat& a, const cv::Mat& b);
// Mean SSIM over a Gaussian window (sigma 1.5) of the gray pictures.
double Ssim(const cv::Mat& a, const cv::Mat& b);
cv::Mat Gray(const cv::Mat& image);

}  // namespace imgrectify
