#include "enhance/PaperLight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace imgrectify {

namespace {

// The reduced size's longer side: fine enough to follow a hard shadow edge within a few result
// pixels, coarse enough for text strokes to be a few pixels wide.
constexpr int kWorkSide = 800;

// Steps of one grey level in the light's median (255 * 128 fits 16 bits).
constexpr double kMedianLevels = 128;

cv::Mat Reduced(const cv::Mat& bgr) {
    const double scale = std::min(1.0, static_cast<double>(kWorkSide) / std::max(bgr.cols, bgr.rows));
    if (scale >= 1.0) return bgr.clone();
    cv::Mat small;
    const cv::Size size(std::max(1, static_cast<int>(std::lround(bgr.cols * scale))),
                        std::max(1, static_cast<int>(std::lround(bgr.rows * scale))));
    cv::resize(bgr, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

cv::Mat Closed(const cv::Mat& image, int side) {
    cv::Mat closed;
    cv::morphologyEx(image, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {side, side}));
    return closed;
}

// The closing that takes the page's text away: the smallest of growing squares after which a
// larger one darkens (fills in) little more. Text removed by a square of side k leaves the
// amount filled in flat from there on; shadows and pictures add only slowly.
int TextClosingSide(const cv::Mat& gray) {
    constexpr std::array<int, 6> kSides{5, 7, 11, 15, 21, 29};
    std::array<double, kSides.size()> filled{};
    for (size_t k = 0; k < kSides.size(); ++k) filled[k] = cv::mean(Closed(gray, kSides[k]) - gray)[0];
    for (size_t k = 0; k + 1 < kSides.size(); ++k) {
        if (filled[k + 1] - filled[k] <= 0.12 * filled[k] + 0.05) return kSides[k];
    }
    return kSides.back();
}

// The paper's colour as a share of its brightness, from the brighter half of the closed page.
cv::Vec3f PaperChroma(const cv::Mat& closed, const cv::Mat& gray) {
    std::vector<uint8_t> values(gray.begin<uint8_t>(), gray.end<uint8_t>());
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    const cv::Scalar sum = cv::mean(closed, gray >= *middle);
    const double total = std::max(1.0, sum[0] + sum[1] + sum[2]);
    return {static_cast<float>(sum[0] / total), static_cast<float>(sum[1] / total),
            static_cast<float>(sum[2] / total)};
}

// Paper seen only through holes in a picture is the picture's own light part: pieces of paper
// smaller than a fiftieth of the page become part of what is not paper.
void FillEnclosedPaper(cv::Mat& notPaper) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(notPaper == 0, labels, stats, centroids, 4, CV_32S);
    const int smallest = static_cast<int>(notPaper.total() / 50);
    for (int y = 0; y < labels.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        uint8_t* out = notPaper.ptr<uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x) {
            if (label[x] > 0 && label[x] < count && stats.at<int>(label[x], cv::CC_STAT_AREA) < smallest) out[x] = 255;
        }
    }
}

// Where the closed page is not paper: coloured unlike the paper, textured, or much darker than
// the paper; thin lines of it (the step of a shadow edge) do not count.
cv::Mat NotPaper(const cv::Mat& closed, const cv::Mat& gray, int textSide) {
    const cv::Vec3f paper = PaperChroma(closed, gray);
    double paperLevel = 0;
    cv::minMaxLoc(gray, nullptr, &paperLevel);
    cv::Mat grayF;
    gray.convertTo(grayF, CV_32F);
    cv::Mat mean, meanSq;
    cv::blur(grayF, mean, {5, 5});
    cv::blur(grayF.mul(grayF), meanSq, {5, 5});
    cv::Mat notPaper(closed.size(), CV_8U);
    for (int y = 0; y < closed.rows; ++y) {
        const auto* c = closed.ptr<cv::Vec3b>(y);
        const float* m = mean.ptr<float>(y);
        const float* m2 = meanSq.ptr<float>(y);
        const uint8_t* g = gray.ptr<uint8_t>(y);
        uint8_t* out = notPaper.ptr<uint8_t>(y);
        for (int x = 0; x < closed.cols; ++x) {
            const float total = std::max(1.0f, float(c[x][0]) + c[x][1] + c[x][2]);
            float chroma = 0;
            for (int k = 0; k < 3; ++k) chroma += std::abs(c[x][k] / total - paper[k]);
            const float spread = std::sqrt(std::max(0.0f, m2[x] - m[x] * m[x])) / std::max(8.0f, m[x]);
            const bool dark = g[x] < 0.22 * paperLevel;
            out[x] = (chroma > 0.10f || spread > 0.07f || dark) ? 255 : 0;
        }
    }
    const int open = std::max(5, textSide / 2 + 1);
    cv::morphologyEx(notPaper, notPaper, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {open, open}));
    cv::dilate(notPaper, notPaper, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    // A picture's light parts that reach its edge are bays of it, closed over; so are holes.
    const int bay = 3 * textSide;
    cv::morphologyEx(notPaper, notPaper, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {bay, bay}));
    FillEnclosedPaper(notPaper);
    return notPaper;
}

// Fills the places of weight 0 from the known ones around them, as a membrane stretched over
// them would (multigrid through a pyramid: each level starts from the coarser one's surface and
// relaxes it a few times), so that light falling off across a picture goes on falling off
// through it. Known places keep their value.
// values: 32-bit float, 3 channels, already multiplied by weight (32-bit float, 0..1).
constexpr int kRelaxations = 8;

cv::Mat FillFromKnown(cv::Mat weighted, cv::Mat weight) {
    std::vector<cv::Mat> v{weighted}, w{weight};
    while (v.back().cols > 2 || v.back().rows > 2) {
        cv::Mat vd, wd;
        const cv::Size half((v.back().cols + 1) / 2, (v.back().rows + 1) / 2);
        cv::resize(v.back(), vd, half, 0, 0, cv::INTER_AREA);
        cv::resize(w.back(), wd, half, 0, 0, cv::INTER_AREA);
        v.push_back(vd);
        w.push_back(wd);
    }
    cv::Mat estimate = v.back().clone();
    {
        const cv::Scalar total = cv::sum(v.back());
        const double known = std::max(1e-6, cv::sum(w.back())[0]);
        estimate.setTo(total * (1.0 / known));
    }
    for (size_t level = v.size() - 1; level-- > 0;) {
        cv::Mat up;
        cv::resize(estimate, up, v[level].size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat relaxed = up;
        for (int pass = 0; pass < kRelaxations; ++pass) {
            if (pass > 0) cv::blur(relaxed, up, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE);
            for (int y = 0; y < up.rows; ++y) {
                auto* u = up.ptr<cv::Vec3f>(y);
                auto* r = relaxed.ptr<cv::Vec3f>(y);
                const auto* known = v[level].ptr<cv::Vec3f>(y);
                const float* share = w[level].ptr<float>(y);
                for (int x = 0; x < up.cols; ++x) r[x] = known[x] + (1.0f - share[x]) * u[x];
            }
        }
        estimate = relaxed;
    }
    return estimate;
}

}  // namespace

TPaperLight EstimatePaperLight(const cv::Mat& bgr) {
    const cv::Mat small = Reduced(bgr);
    cv::Mat gray;
    cv::cvtColor(small, gray, cv::COLOR_BGR2GRAY);
    const int side = TextClosingSide(gray);
    const cv::Mat closed = Closed(small, side);
    cv::Mat closedGray;
    cv::cvtColor(closed, closedGray, cv::COLOR_BGR2GRAY);
    const cv::Mat notPaper = NotPaper(closed, closedGray, side);

    TPaperLight result;
    notPaper.convertTo(result.pictures, CV_32F, 1.0 / 255);
    cv::GaussianBlur(result.pictures, result.pictures, {0, 0}, 2.0);
    if (cv::countNonZero(notPaper) == static_cast<int>(notPaper.total())) {
        // No paper to see: the page is lit as evenly as its brightest closed colour.
        double level = 0;
        cv::minMaxLoc(closedGray, nullptr, &level);
        result.light = cv::Mat(closed.size(), CV_32FC3, cv::Scalar::all(std::max(1.0, level)));
        return result;
    }
    cv::Mat weighted(closed.size(), CV_32FC3), weight(closed.size(), CV_32F);
    for (int y = 0; y < closed.rows; ++y) {
        const auto* c = closed.ptr<cv::Vec3b>(y);
        const uint8_t* n = notPaper.ptr<uint8_t>(y);
        auto* v = weighted.ptr<cv::Vec3f>(y);
        float* w = weight.ptr<float>(y);
        for (int x = 0; x < closed.cols; ++x) {
            w[x] = n[x] ? 0.0f : 1.0f;
            v[x] = n[x] ? cv::Vec3f() : cv::Vec3f(c[x][0], c[x][1], c[x][2]);
        }
    }
    // Noise and the closing's square corners smoothed away; a median keeps shadow edges sharp.
    // It runs on 16-bit levels (1/128 of a grey level apart), where OpenCV's median is vectorised
    // and several times faster than on floats.
    cv::Mat levels;
    FillFromKnown(weighted, weight).convertTo(levels, CV_16UC3, kMedianLevels);
    cv::medianBlur(levels, levels, 5);
    levels.convertTo(result.light, CV_32FC3, 1.0 / kMedianLevels);
    cv::max(result.light, 1.0, result.light);
    return result;
}

}  // namespace imgrectify
