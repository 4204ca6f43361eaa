#include "app/ZoomSteps.h"

#include <algorithm>
#include <array>

namespace imgrectify {

namespace {

// Steps of about 1.5x, with 1/3, 1 and 3 among them, symmetric around 1.
constexpr std::array<double, 21> kSteps{
    1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0,
    1.5,      2.0,      3.0,      4.0,      6.0,     8.0,     12.0,    16.0,    24.0,    32.0};

// Tolerates the rounding of a factor read back from settings or computed by a fit.
constexpr double kSame = 1e-9;

}  // namespace

double ZoomIn(double zoom) {
    for (double step : kSteps) {
        if (step > zoom * (1 + kSame)) return step;
    }
    return std::min(zoom, kMaxZoom);
}

double ZoomOut(double zoom) {
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
        if (*it < zoom * (1 - kSame)) return *it;
    }
    return std::max(zoom, kMinZoom);
}

double FitZoom(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return 1.0;
    const double fit = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    return std::clamp(fit, kMinZoom, 1.0);
}

}  // namespace imgrectify
