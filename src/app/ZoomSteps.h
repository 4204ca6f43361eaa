#pragma once
// The zoom factors the view steps through, and the factor that fits a picture into an area.
#include <QSize>

namespace imgrectify {

inline constexpr double kMinZoom = 1.0 / 32;
inline constexpr double kMaxZoom = 32.0;

// The next step above (below) zoom, within [kMinZoom, kMaxZoom]; zoom itself at the end.
double ZoomIn(double zoom);
double ZoomOut(double zoom);
// The largest factor showing the whole picture in the area, never above 1 (a small picture is
// shown at actual size) and never below kMinZoom. An empty picture or area gives 1.
double FitZoom(QSize picture, QSize area);

}  // namespace imgrectify
