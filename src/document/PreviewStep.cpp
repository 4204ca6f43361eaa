#include "document/PreviewStep.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace imgrectify {

namespace {

double LongestEdge(const std::array<TPointF, 4>& c) {
    const auto length = [](TPointF a, TPointF b) { return std::hypot(a.X - b.X, a.Y - b.Y); };
    return std::max({length(c[0], c[1]), length(c[1], c[2]), length(c[2], c[3]), length(c[3], c[0])});
}

}  // namespace

int PreviewReduction(const std::array<TPointF, 4>& corners, int longSide) {
    constexpr int kMostReduction = 1 << 12;
    const double edge = LongestEdge(corners);
    int reduction = 1;
    while (reduction < kMostReduction && edge / (2.0 * reduction) >= 2.0 * longSide) reduction *= 2;
    return reduction;
}

TBitmap StraightenPreview(const TBitmap& reduced, int reduction, int fullWidth, int fullHeight,
                          const std::array<TPointF, 4>& corners, const TStraightenOptions& options,
                          int longSide) {
    TBitmap preview;
    try {
        const TSizingResult full = ComputeSizing(corners, fullWidth, fullHeight, options.sizing);
        if (full.width <= 0 || full.height <= 0) return preview;
        const double scale = std::min(1.0, double(longSide) / std::max(full.width, full.height));
        TStraightenOptions small = options;
        small.sizing = TSizing{};
        small.sizing.mode = TAspectMode::Size;
        small.sizing.width = std::max(1, int(std::lround(full.width * scale)));
        small.sizing.height = std::max(1, int(std::lround(full.height * scale)));
        std::array<TPointF, 4> at = corners;
        for (TPointF& p : at) {
            // Pixel centres of the reduced copy: pixel k holds the full pixels k*r .. k*r + r-1.
            p = {(p.X + 0.5) / reduction - 0.5, (p.Y + 0.5) / reduction - 0.5};
            // The exact filter takes whole pixels only.
            if (options.filter == TResampleFilter::Exact) p = {std::round(p.X), std::round(p.Y)};
        }
        preview.SetPixelFormat(TPixelFormat::pf24bit);
        StraightenRegion(reduced, at, preview, TCornerOrder::Keep, small, 1);
    } catch (const std::exception&) {
        // An outline without area (or one the reduced copy sees so): no preview, and no error
        // box while the corners are still moving.
        preview = TBitmap();
    }
    return preview;
}

}  // namespace imgrectify
