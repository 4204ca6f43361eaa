#include "detect/PaperLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "detect/ColorSample.h"

namespace imgrectify::detect {

namespace {

// Samples across each direction of the inside, kept this share away from the outline.
constexpr int kGrid = 24;
constexpr double kInset = 0.08;
// Brightness within this of the typical one counts as the paper's own.
constexpr int kEvenStep = 18;
// Evenness at or below the first is a scene's; from the second up, paper's. Printed pages and
// cards in photos measured 0.35 to 0.95, scenes, animals and screens 0.15 to 0.6.
constexpr double kSceneEvenness = 0.1;
constexpr double kPaperEvenness = 0.6;
// Samples across each direction of the whole picture, for how bright the inside is in it.
constexpr int kPictureGrid = 24;
// The paper's level: this share of the inside's samples is darker (print, shade).
constexpr double kPaperLevel = 0.75;
// A sheet is among the brighter things of its picture: its level is above this share of the
// picture (sheets found in the labelled photos 0.53 and up; the dark glass of a window pane
// beside one 0.24). Below it the tone falls, to this at the darkest, and only so far: paper
// in shadow and dark cards (0.16 to 0.52 in the generated scenes) are pages too.
constexpr double kBrightShare = 0.5;
constexpr double kDarkTone = 0.6;

}  // namespace

TPictureLevels::TPictureLevels(const cv::Mat& bgr) {
    sorted_.reserve(kPictureGrid * kPictureGrid);
    for (int i = 0; i < kPictureGrid; ++i) {
        for (int j = 0; j < kPictureGrid; ++j) {
            const cv::Point2d q((bgr.cols - 1) * (i + 0.5) / kPictureGrid, (bgr.rows - 1) * (j + 0.5) / kPictureGrid);
            cv::Vec3f c;
            if (SampleColor(bgr, q, c)) sorted_.push_back(Brightness(c));
        }
    }
    std::sort(sorted_.begin(), sorted_.end());
}

double TPictureLevels::ShareDarker(double level) const {
    if (sorted_.empty()) return 0;
    const auto darker = std::lower_bound(sorted_.begin(), sorted_.end(), level) - sorted_.begin();
    return static_cast<double>(darker) / sorted_.size();
}

TPaperLook PaperLook(const cv::Mat& bgr, const TQuad& quad, const TPictureLevels& picture) {
    std::array<int, 256> histogram{};
    std::vector<float> levels;
    levels.reserve(kGrid * kGrid);
    int samples = 0;
    for (int i = 0; i < kGrid; ++i) {
        const double u = kInset + (1 - 2 * kInset) * (i + 0.5) / kGrid;
        const cv::Point2d top = quad[0] + u * (quad[1] - quad[0]);
        const cv::Point2d bottom = quad[3] + u * (quad[2] - quad[3]);
        for (int j = 0; j < kGrid; ++j) {
            const double v = kInset + (1 - 2 * kInset) * (j + 0.5) / kGrid;
            cv::Vec3f c;
            if (!SampleColor(bgr, top + v * (bottom - top), c)) continue;
            levels.push_back(Brightness(c));
            ++histogram[std::clamp(static_cast<int>(levels.back() + 0.5f), 0, 255)];
            ++samples;
        }
    }
    TPaperLook look;
    if (samples < 16) return look;
    // The paper's own brightness is the one most samples share, whatever the print's share.
    int even = 0, window = 0;
    for (int level = 0; level < 256; ++level) {
        window += histogram[level];
        if (level > 2 * kEvenStep) window -= histogram[level - 2 * kEvenStep - 1];
        even = std::max(even, window);
    }
    look.evenness = static_cast<double>(even) / samples;
    const double share = (look.evenness - kSceneEvenness) / (kPaperEvenness - kSceneEvenness);
    look.likeness = std::sqrt(std::clamp(share, 0.0, 1.0));
    // The paper's own level lies in the inside's brighter part, above the print, whatever the
    // print's share (a dense page's mode is its print).
    const size_t bright = static_cast<size_t>(kPaperLevel * (levels.size() - 1));
    std::nth_element(levels.begin(), levels.begin() + bright, levels.end());
    look.brightness = picture.ShareDarker(levels[bright]);
    look.tone = kDarkTone + (1 - kDarkTone) * std::min(1.0, look.brightness / kBrightShare);
    return look;
}

}  // namespace imgrectify::detect
