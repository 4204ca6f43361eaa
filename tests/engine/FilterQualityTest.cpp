// Ground truth for the smooth filters: a flat scene of known content photographed through a known
// perspective (each photo pixel integrating the scene over its area), straightened back and
// compared with the scene in PSNR, beside OpenCV's warps of the same photo.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/StraightenRegion.h"
#include "picture/Bitmap.h"

namespace imgrectify {
namespace {

// One sinusoidal component of the scene, frequencies in cycles per result pixel.
struct TWave {
    double fx, fy, amplitude;
};

// Scene content over the result's rectangle: 128 plus waves, each channel with its own phase.
struct TScene {
    std::vector<TWave> kept;     // what the result can hold (below its Nyquist frequency)
    std::vector<TWave> dropped;  // finer detail that the result must not alias
    double Value(const std::vector<TWave>& waves, double x, double y, int channel) const {
        double v = 128;
        for (const TWave& w : waves)
            v += w.amplitude * std::sin(2 * std::numbers::pi * (w.fx * x + w.fy * y) + 0.9 * channel);
        return v;
    }
};

// The photo: pixel (px, py) averages the scene (which goes on beyond the result's rectangle) over
// its area, 4 x 4 points, the scene reaching the photo through sceneToPhoto.
TBitmap Photograph(const TScene& scene, const cv::Mat& sceneToPhoto, int width, int height) {
    constexpr int n = 4;
    const cv::Mat photoToScene = sceneToPhoto.inv();
    const auto& m = photoToScene;
    TBitmap photo(width, height, TPixelFormat::pf24bit);
    for (int py = 0; py < height; ++py) {
        uint8_t* row = photo.ScanLine(py);
        for (int px = 0; px < width; ++px) {
            double sum[3] = {};
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const double x = px + (sx + 0.5) / n, y = py + (sy + 0.5) / n;
                    const double w = m.at<double>(2, 0) * x + m.at<double>(2, 1) * y + m.at<double>(2, 2);
                    const double u = (m.at<double>(0, 0) * x + m.at<double>(0, 1) * y + m.at<double>(0, 2)) / w;
                    const double v = (m.at<double>(1, 0) * x + m.at<double>(1, 1) * y + m.at<double>(1, 2)) / w;
                    for (int c = 0; c < 3; ++c) {
                        double value = scene.Value(scene.kept, u, v, c);
                        for (const TWave& wave : scene.dropped)
                            value += wave.amplitude *
                                     std::sin(2 * std::numbers::pi * (wave.fx * u + wave.fy * v) + 0.9 * c);
                        sum[c] += value;
                    }
                }
            for (int c = 0; c < 3; ++c) row[3 * px + c] = static_cast<uint8_t>(std::lround(std::clamp(sum[c] / (n * n), 0.0, 255.0)));
        }
    }
    return photo;
}

// PSNR of picture against the scene's kept content at result pixel centres, leaving out a border.
double Psnr(const uint8_t* bits, size_t stride, const TScene& scene, int width, int height) {
    constexpr int kBorder = 4;
    double squares = 0;
    int64_t count = 0;
    for (int y = kBorder; y < height - kBorder; ++y)
        for (int x = kBorder; x < width - kBorder; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = bits[stride * y + 3 * x + c] - scene.Value(scene.kept, x + 0.5, y + 0.5, c);
                squares += d * d;
                ++count;
            }
    return 10 * std::log10(255.0 * 255.0 / (squares / count));
}

struct TQualityCase {
    std::string name;
    std::array<TPointF, 4> corners;  // the scene's corners in the photo
    int photoWidth, photoHeight;
    TScene scene;
};

constexpr int kWidth = 200, kHeight = 150;

struct TScores {
    double linear, cubic, lanczos;
    double opencvBest, opencvLanczos;
};

TScores Score(const TQualityCase& c) {
    const cv::Point2f scenePoints[] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    cv::Point2f photoPoints[4];
    for (int k = 0; k < 4; ++k)
        photoPoints[k] = {static_cast<float>(c.corners[k].X), static_cast<float>(c.corners[k].Y)};
    const cv::Mat sceneToPhoto = cv::getPerspectiveTransform(scenePoints, photoPoints, cv::DECOMP_LU);
    const TBitmap photo = Photograph(c.scene, sceneToPhoto, c.photoWidth, c.photoHeight);
    TScores scores{};
    for (auto [filter, slot] : {std::pair{TResampleFilter::Linear, &scores.linear},
                                std::pair{TResampleFilter::Cubic, &scores.cubic},
                                std::pair{TResampleFilter::Lanczos, &scores.lanczos}}) {
        TStraightenOptions options;
        options.filter = filter;
        options.sizing = {TAspectMode::Size, 1, kWidth, kHeight, {}};
        TBitmap out;
        StraightenRegion(photo, c.corners, out, TCornerOrder::Keep, options, 1);
        *slot = Psnr(out.ConstBits(), out.Stride(), c.scene, kWidth, kHeight);
    }
    // OpenCV samples at pixel centres on integer coordinates: shift by half a pixel both sides.
    const cv::Mat toCorners = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    const cv::Mat toCentres = (cv::Mat_<double>(3, 3) << 1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    const cv::Mat resultToPhoto = toCentres * sceneToPhoto * toCorners;
    const cv::Mat src(photo.Height(), photo.Width(), CV_8UC3, const_cast<uint8_t*>(photo.ConstBits()), photo.Stride());
    scores.opencvBest = 0;
    for (int interpolation : {cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_AREA, cv::INTER_LANCZOS4}) {
        cv::Mat dst;
        cv::warpPerspective(src, dst, resultToPhoto, cv::Size(kWidth, kHeight), interpolation | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
        const double psnr = Psnr(dst.data, dst.step, c.scene, kWidth, kHeight);
        scores.opencvBest = std::max(scores.opencvBest, psnr);
        if (interpolation == cv::INTER_LANCZOS4) scores.opencvLanczos = psnr;
    }
    return scores;
}

// Shrinking 1.5 to 4 times: detail finer than the result can hold is in the photo; the smooth
// filters average it out, OpenCV's warps fold it into false patterns.
TEST(FilterQuality, ShrinkingBeatsOpenCVByADecibel) {
    const TQualityCase cases[] = {
        {"about 1.5 to 2.3 times",
         {{{60, 50}, {360, 60}, {500, 330}, {40, 320}}},
         560, 440,
         {{{0.04, 0.02, 30}, {0.1, -0.08, 25}}, {{0.68, 0.1, 30}, {-0.15, 0.7, 25}}}},
        {"about 3 to 3.7 times",
         {{{80, 60}, {720, 90}, {780, 560}, {50, 530}}},
         840, 620,
         {{{0.04, 0.02, 30}, {0.1, -0.08, 25}}, {{0.66, 0.2, 30}, {1.1, -0.6, 25}}}},
    };
    for (const TQualityCase& c : cases) {
        const TScores s = Score(c);
        EXPECT_GE(s.cubic, s.opencvBest + 1) << c.name;
        EXPECT_GE(s.lanczos, s.opencvBest + 1) << c.name;
        EXPECT_GE(s.linear, s.opencvBest + 1) << c.name;
        std::printf("%s: linear %.2f cubic %.2f lanczos %.2f dB, OpenCV best %.2f dB\n", c.name.c_str(), s.linear,
                    s.cubic, s.lanczos, s.opencvBest);
    }
}

// Enlarging about 1.3 to 1.5 times: nothing to anti-alias, and Lanczos matches OpenCV's. The
// scene's amplitudes fall with frequency as a photo's do (about 1/f); on detail close to the
// photo's Nyquist frequency alone, OpenCV's 4-lobe Lanczos keeps more than a 3-lobe one.
TEST(FilterQuality, EnlargingMatchesOpenCVLanczos) {
    const TQualityCase c{"enlarging",
                         {{{40, 30}, {180, 42}, {170, 140}, {35, 125}}},
                         220, 180,
                         {{{0.02, 0.01, 40}, {0.05, -0.03, 25}, {0.09, 0.05, 14}, {0.13, -0.1, 8}, {0.05, 0.18, 5}}, {}}};
    const TScores s = Score(c);
    EXPECT_GE(s.lanczos, s.opencvLanczos - 0.2);
    std::printf("enlarging: linear %.2f cubic %.2f lanczos %.2f dB, OpenCV Lanczos %.2f dB, best %.2f dB\n", s.linear,
                s.cubic, s.lanczos, s.opencvLanczos, s.opencvBest);
}

}  // namespace
}  // namespace imgrectify
