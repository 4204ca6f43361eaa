#include "detect/SnapCorner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "detect/ColorSample.h"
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
// The colour inside a corner differs at least this much from each other quarter round it.
constexpr double kMinCornerContrast = 12;
// Colour-opponent planes are stretched by this around their neutral value.
constexpr double kColorGain = 3;
// Edges considered per plane, the longest first.
constexpr size_t kMaxEdges = 24;

struct TEdgeSegment {
    cv::Point2d a, b;  // the ends, picture coordinates
    double length;     // of the parts that show an edge
};

struct TWindow {
    cv::Rect area;
    double scale = 1;  // window pixels per picture pixel
};

// The window as planes in which edges are looked for: brightness, and the two colour-opponent
// planes with their contrast raised, so that an edge between colours of equal brightness shows.
std::vector<cv::Mat> EdgePlanes(const cv::Mat& bgr, const TWindow& window) {
    cv::Mat lab;
    cv::cvtColor(ScaledCopy(bgr(window.area), window.scale), lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    for (int i = 1; i < 3; ++i) planes[i].convertTo(planes[i], CV_8U, kColorGain, 128 * (1 - kColorGain));
    return planes;
}

// Straight edges in the window, broken pieces of one edge joined, in picture coordinates.
std::vector<TEdgeSegment> EdgesAround(const cv::Mat& bgr, const TWindow& window, double minLength) {
    const cv::Point2d origin(window.area.x, window.area.y);
    auto toPicture = [&](cv::Point2d q) { return origin + FromScaledCopy(q, window.scale); };
    std::vector<TEdgeSegment> edges;
    const double smoothing = window.scale < 1 ? kReducedSmoothing : kFullSmoothing;
    for (const cv::Mat& plane : EdgePlanes(bgr, window)) {
        for (const TLineCluster& c : FindLineClusters(plane, smoothing, minLength * window.scale, kMaxEdges)) {
            const cv::Point2d a = toPicture(c.line.p + c.spans.front()[0] * c.line.d);
            const cv::Point2d b = toPicture(c.line.p + c.spans.back()[1] * c.line.d);
            edges.push_back({a, b, c.covered / window.scale});
        }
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

// The unit direction from q along the edge, towards its far end.
cv::Point2d AwayFrom(cv::Point2d q, const TEdgeSegment& e) {
    const cv::Point2d far = Length(e.a - q) > Length(e.b - q) ? e.a : e.b;
    return (far - q) / std::max(1e-9, Length(far - q));
}

// How much a corner at q with edges leaving along u and v looks like the corner of a patch: the
// colour inside the angle set against each of the three other quarters round q, the least of
// the three differences. Where an edge merely ends on another (a line meeting a page's edge),
// one quarter has the inside's colour and this is small.
double CornerContrast(const cv::Mat& bgr, cv::Point2d q, cv::Point2d u, cv::Point2d v, double step) {
    auto mean = [&](double su, double sv) {
        cv::Vec3f sum(0, 0, 0), c;
        int n = 0;
        for (double a : {1.5, 3.0}) {
            for (double b : {1.5, 3.0}) {
                if (SampleColor(bgr, q + step * (su * a * u + sv * b * v), c)) {
                    sum += c;
                    ++n;
                }
            }
        }
        return n ? sum / n : cv::Vec3f(-1000, -1000, -1000);
    };
    const cv::Vec3f inside = mean(1, 1);
    return std::min({cv::norm(inside - mean(-1, 1)), cv::norm(inside - mean(1, -1)), cv::norm(inside - mean(-1, -1))});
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
            const double contrast = CornerContrast(full.Bgr(), *q, AwayFrom(*q, segments[i]),
                                                   AwayFrom(*q, segments[j]), std::max(2.0, 1 / window.scale));
            if (contrast < kMinCornerContrast) continue;
            const double rank = contrast * std::min(segments[i].length, segments[j].length);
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
