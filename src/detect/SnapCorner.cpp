#include "detect/SnapCorner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "detect/EdgeRefine.h"
#include "detect/Geometry.h"
#include "detect/LineClusters.h"
#include "detect/PictureMat.h"

namespace imgrectify {

namespace {

using namespace detect;

// The edges of a corner are looked for in a square this many times the radius across (at least
// kMinWindow pixels), read at no more than kMaxWindow pixels across.
constexpr double kWindowPerRadius = 8;
constexpr double kMinWindow = 64;
constexpr int kMaxWindow = 400;
// Both edges reach at least this share of the window's half-width from the corner.
constexpr double kMinEdgeShare = 0.4;
// Edges cross at least this steeply.
constexpr double kMinCrossing = 25 * CV_PI / 180;
// Edges considered, the longest first.
constexpr size_t kMaxEdges = 24;

struct TEdgeSegment {
    cv::Point2d a, b;  // the ends, picture coordinates
    double length;     // of the parts that show an edge
};

struct TWindow {
    cv::Rect area;
    double scale = 1;  // window pixels per picture pixel
};

// The window's brightness, at the window's scale.
cv::Mat WindowGray(const cv::Mat& bgr, const TWindow& window) {
    cv::Mat gray;
    cv::cvtColor(bgr(window.area), gray, cv::COLOR_BGR2GRAY);
    if (window.scale < 1) cv::resize(gray, gray, cv::Size(), window.scale, window.scale, cv::INTER_AREA);
    return gray;
}

// Straight edges in the window, broken pieces of one edge joined, in picture coordinates.
std::vector<TEdgeSegment> EdgesAround(const cv::Mat& bgr, const TWindow& window, double minLength) {
    const cv::Point2d origin(window.area.x, window.area.y);
    auto toPicture = [&](cv::Point2d q) {
        return origin + cv::Point2d((q.x + 0.5) / window.scale - 0.5, (q.y + 0.5) / window.scale - 0.5);
    };
    std::vector<TEdgeSegment> edges;
    for (const TLineCluster& c : FindLineClusters(WindowGray(bgr, window), minLength * window.scale, kMaxEdges)) {
        const cv::Point2d a = toPicture(c.line.p + c.spans.front()[0] * c.line.d);
        const cv::Point2d b = toPicture(c.line.p + c.spans.back()[1] * c.line.d);
        edges.push_back({a, b, c.covered / window.scale});
    }
    return edges;
}

// Where two segments meet as the edges of a corner: their lines cross near the end of each.
std::optional<cv::Point2d> CornerOf(const TEdgeSegment& s, const TEdgeSegment& t) {
    const TLine ls = LineThrough(s.a, s.b), lt = LineThrough(t.a, t.b);
    if (AngleBetween(ls.d, lt.d) < kMinCrossing) return std::nullopt;
    const auto q = Intersect(ls, lt);
    if (!q) return std::nullopt;
    for (const TEdgeSegment* e : {&s, &t}) {
        // Position of the crossing along the edge from its nearer end, positive beyond it.
        const double span = Length(e->b - e->a);
        const double along = (*q - e->a).dot(e->b - e->a) / span;
        const double beyond = std::max(-along, along - span);
        // Blur and shade round a corner often break an edge off short of it; an edge that
        // runs on through the crossing is no corner's.
        if (beyond < -std::max(3.0, 0.1 * span) || beyond > std::max(4.0, 0.5 * span)) return std::nullopt;
    }
    return q;
}

}  // namespace

std::optional<TPagePoint> SnapCorner(const TBitmap& picture, TPagePoint near, double radius) {
    if (picture.Empty() || !(radius > 0)) return std::nullopt;
    const TPictureMat full(picture);
    const cv::Point2d at(near.X, near.Y);
    const double half = std::max(kMinWindow, kWindowPerRadius * radius) / 2;
    const cv::Rect wanted(cv::Point(static_cast<int>(std::floor(at.x - half)), static_cast<int>(std::floor(at.y - half))),
                          cv::Point(static_cast<int>(std::ceil(at.x + half)) + 1, static_cast<int>(std::ceil(at.y + half)) + 1));
    TWindow window;
    window.area = wanted & cv::Rect(0, 0, full.Bgr().cols, full.Bgr().rows);
    if (window.area.width < 8 || window.area.height < 8) return std::nullopt;
    window.scale = std::min(1.0, static_cast<double>(kMaxWindow) / std::max(window.area.width, window.area.height));

    const std::vector<TEdgeSegment> segments = EdgesAround(full.Bgr(), window, kMinEdgeShare * half);
    std::optional<cv::Point2d> best;
    double bestRank = 0;
    std::pair<size_t, size_t> bestPair;
    for (size_t i = 0; i < segments.size(); ++i) {
        for (size_t j = i + 1; j < segments.size(); ++j) {
            const auto q = CornerOf(segments[i], segments[j]);
            if (!q || Length(*q - at) > radius) continue;
            const double rank = std::min(segments[i].length, segments[j].length) - Length(*q - at);
            if (!best || rank > bestRank) {
                best = q;
                bestRank = rank;
                bestPair = {i, j};
            }
        }
    }
    if (!best) return std::nullopt;
    // The same sub-pixel edges the detector's refinement finds, along each edge's segment.
    const double reach = 1.5 / window.scale + 1.5;
    const TEdgeSegment& s = segments[bestPair.first];
    const TEdgeSegment& t = segments[bestPair.second];
    const auto ls = RefineEdge(full.Bgr(), s.a, s.b, reach);
    const auto lt = RefineEdge(full.Bgr(), t.a, t.b, reach);
    if (ls && lt) {
        const auto refined = Intersect(*ls, *lt);
        if (refined && Length(*refined - *best) <= 2 * reach) best = refined;
    }
    return TPagePoint{best->x, best->y};
}

}  // namespace imgrectify
