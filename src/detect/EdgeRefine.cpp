#include "detect/EdgeRefine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "detect/ColorSample.h"

namespace imgrectify::detect {

namespace {

// Reach of the second, fine pass, in pixels.
constexpr double kFineReach = 3;
// Points on an edge: at least this many for a line.
constexpr size_t kMinPoints = 8;

struct TEdgePoint {
    cv::Point2d at;
    double strength;
};

// Total least squares line through weighted points.
std::optional<TLine> FitLine(const std::vector<TEdgePoint>& points, cv::Point2d sense) {
    double w = 0, x = 0, y = 0;
    for (const TEdgePoint& p : points) {
        w += p.strength;
        x += p.strength * p.at.x;
        y += p.strength * p.at.y;
    }
    if (points.size() < kMinPoints || w <= 0) return std::nullopt;
    const cv::Point2d c(x / w, y / w);
    double sxx = 0, sxy = 0, syy = 0;
    for (const TEdgePoint& p : points) {
        const cv::Point2d v = p.at - c;
        sxx += p.strength * v.x * v.x;
        sxy += p.strength * v.x * v.y;
        syy += p.strength * v.y * v.y;
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    cv::Point2d d(std::cos(angle), std::sin(angle));
    if (d.dot(sense) < 0) d = -d;
    return TLine{c, d};
}

// Fits, then drops the points far from the fit and fits again.
std::optional<TLine> RobustFit(std::vector<TEdgePoint> points, cv::Point2d sense) {
    std::optional<TLine> line = FitLine(points, sense);
    for (int round = 0; round < 3 && line; ++round) {
        std::vector<double> residuals;
        for (const TEdgePoint& p : points) residuals.push_back(std::abs(SignedDistance(*line, p.at)));
        std::vector<double> sorted = residuals;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::max(0.5, 3 * 1.4826 * sorted[sorted.size() / 2]);
        std::vector<TEdgePoint> kept;
        for (size_t i = 0; i < points.size(); ++i) {
            if (residuals[i] <= limit) kept.push_back(points[i]);
        }
        if (kept.size() == points.size()) break;
        points = std::move(kept);
        line = FitLine(points, sense);
    }
    return line;
}

// The colour direction in which the picture changes across the segment, unit length.
std::optional<cv::Vec3f> ChangeAcross(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b,
                                      cv::Point2d n, double reach) {
    cv::Vec3f sum(0, 0, 0);
    for (int k = 0; k < 32; ++k) {
        const cv::Point2d p = a + (0.1 + 0.8 * (k + 0.5) / 32) * (b - a);
        cv::Vec3f in, out;
        if (SampleColor(bgr, p - reach * n, in) && SampleColor(bgr, p + reach * n, out)) sum += out - in;
    }
    const double norm = cv::norm(sum);
    if (norm < 1e-3) return std::nullopt;
    return sum / norm;
}

// Where, within reach of p along n, the colour changes fastest in direction u.
std::optional<TEdgePoint> EdgeAcross(const cv::Mat& bgr, cv::Point2d p, cv::Point2d n,
                                     const cv::Vec3f& u, int reach) {
    std::vector<double> f(2 * reach + 3);
    for (int k = -reach - 1; k <= reach + 1; ++k) {
        cv::Vec3f c;
        if (!SampleColor(bgr, p + k * n, c)) return std::nullopt;
        f[k + reach + 1] = u.dot(c);
    }
    // g[i] is the slope at k = i - reach.
    std::vector<double> g(2 * reach + 1);
    for (size_t i = 0; i < g.size(); ++i) g[i] = (f[i + 2] - f[i]) / 2;
    const size_t top = std::max_element(g.begin(), g.end()) - g.begin();
    if (top == 0 || top + 1 == g.size() || g[top] <= 0) return std::nullopt;
    const double below = g[top - 1], above = g[top + 1];
    const double curvature = below - 2 * g[top] + above;
    const double offset = curvature < 0 ? std::clamp(0.5 * (below - above) / curvature, -0.5, 0.5) : 0;
    return TEdgePoint{p + (static_cast<double>(top) - reach + offset) * n, g[top]};
}

}  // namespace

std::optional<TLine> RefineEdge(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, double reach) {
    const double length = Length(b - a);
    if (length < 4) return std::nullopt;
    const cv::Point2d d = (b - a) / length;
    const cv::Point2d n = Normal(d);
    const auto u = ChangeAcross(bgr, a, b, n, reach);
    if (!u) return std::nullopt;
    const int steps = static_cast<int>(std::ceil(reach));
    const int count = std::clamp(static_cast<int>(length / 3), 12, 240);
    std::vector<TEdgePoint> points;
    for (int k = 0; k < count; ++k) {
        const cv::Point2d p = a + (0.1 + 0.8 * (k + 0.5) / count) * (b - a);
        if (auto e = EdgeAcross(bgr, p, n, *u, steps)) points.push_back(*e);
    }
    if (points.size() < kMinPoints) return std::nullopt;
    // Weak maxima are texture or noise, not the edge.
    std::vector<double> strengths;
    for (const TEdgePoint& e : points) strengths.push_back(e.strength);
    std::nth_element(strengths.begin(), strengths.begin() + strengths.size() / 2, strengths.end());
    const double floor = 0.3 * strengths[strengths.size() / 2];
    std::erase_if(points, [&](const TEdgePoint& e) { return e.strength < floor; });
    return RobustFit(std::move(points), d);
}

TQuad RefineQuad(const cv::Mat& bgr, const TQuad& quad, const std::array<bool, 4>& fixed, double reach) {
    TQuad current = quad;
    for (double r : {reach, kFineReach}) {
        std::array<TLine, 4> lines;
        for (int i = 0; i < 4; ++i) {
            const cv::Point2d a = current[i], b = current[(i + 1) % 4];
            std::optional<TLine> refined;
            if (!fixed[i]) refined = RefineEdge(bgr, a, b, r);
            lines[i] = refined ? *refined : LineThrough(a, b);
        }
        TQuad next;
        for (int i = 0; i < 4; ++i) {
            const auto corner = Intersect(lines[(i + 3) % 4], lines[i]);
            next[i] = corner && Length(*corner - current[i]) <= 2 * r + 2 ? *corner : current[i];
        }
        current = next;
    }
    return current;
}

}  // namespace imgrectify::detect
