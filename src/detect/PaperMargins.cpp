#include "detect/PaperMargins.h"

#include <algorithm>

#include "detect/ColorSample.h"

namespace imgrectify::detect {

namespace {

// A sheet's margins are its bare paper: colours are sampled this share of the way in from a
// side towards the centre, between a tenth and nine tenths of the side.
constexpr double kMarginInset = 0.04;
// A colour is the paper's when its brightness is within these ratios of the paper's and its tint
// (the channels' shares of their sum) within this distance: a sheet's half in the warm shade of
// a room measured 0.45 to 0.6 and tints up to 0.06 off.
constexpr float kLeastRatio = 0.45f, kMostRatio = 1.6f;
constexpr double kSameTint = 0.06;

cv::Vec3f MedianColor(std::vector<cv::Vec3f> samples) {
    cv::Vec3f m;
    for (int k = 0; k < 3; ++k) {
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end(),
                         [k](const cv::Vec3f& x, const cv::Vec3f& y) { return x[k] < y[k]; });
        m[k] = samples[samples.size() / 2][k];
    }
    return m;
}

cv::Vec3f Tint(const cv::Vec3f& c) { return c / (c[0] + c[1] + c[2] + 1); }

}  // namespace

std::vector<cv::Vec3f> MarginSamples(const cv::Mat& bgr, const TQuad& quad, std::array<bool, 4> sides) {
    const cv::Point2d centre = (quad[0] + quad[1] + quad[2] + quad[3]) / 4;
    std::vector<cv::Vec3f> samples;
    for (int i = 0; i < 4; ++i) {
        if (!sides[i]) continue;
        for (int k = 0; k < kMarginSamples; ++k) {
            const double t = 0.1 + 0.8 * (k + 0.5) / kMarginSamples;
            const cv::Point2d p = quad[i] + t * (quad[(i + 1) % 4] - quad[i]);
            cv::Vec3f c;
            if (SampleColor(bgr, p + kMarginInset * (centre - p), c)) samples.push_back(c);
        }
    }
    return samples;
}

cv::Vec3f PaperColor(std::vector<cv::Vec3f> margin) {
    if (margin.empty()) return {};
    std::nth_element(margin.begin(), margin.begin() + margin.size() / 2, margin.end(),
                     [](const cv::Vec3f& x, const cv::Vec3f& y) { return Brightness(x) > Brightness(y); });
    margin.resize(margin.size() / 2 + 1);
    return MedianColor(margin);
}

bool LikePaper(const cv::Vec3f& c, const cv::Vec3f& paper) {
    const float ratio = (Brightness(c) + 1) / (Brightness(paper) + 1);
    return ratio >= kLeastRatio && ratio <= kMostRatio && cv::norm(Tint(c) - Tint(paper)) <= kSameTint;
}

double ShareLikePaper(const std::vector<cv::Vec3f>& samples, const cv::Vec3f& paper) {
    if (samples.empty()) return 0;
    const auto alike = std::count_if(samples.begin(), samples.end(), [&](const cv::Vec3f& c) { return LikePaper(c, paper); });
    return static_cast<double>(alike) / samples.size();
}

}  // namespace imgrectify::detect
