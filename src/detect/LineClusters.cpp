#include "detect/LineClusters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace imgrectify::detect {

namespace {

// Segments whose directions (with their sense, which tells the side of the brighter pixels)
// differ by at most this, and whose ends lie this close to a line, join it. Pixels of the
// working picture.
constexpr double kJoinAngle = 1.5 * CV_PI / 180;
constexpr double kJoinDistance = 1.2;
// Segments shorter than this are texture, not edges.
constexpr double kMinSegment = 6;

// Bins of direction (with sense) wider than kJoinAngle, for finding lines to join.
constexpr int kDirectionBins = 90;

int DirectionBin(cv::Point2d v) {
    const double turn = (std::atan2(v.y, v.x) + CV_PI) / (2 * CV_PI);
    return std::clamp(static_cast<int>(turn * kDirectionBins), 0, kDirectionBins - 1);
}

struct TSegment {
    cv::Point2d a, b;
    double length;
};

// Weighted second moments of the points of a line's segments, from which the line is refitted.
struct TMoments {
    double w = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;

    void Add(cv::Point2d q, double weight) {
        w += weight;
        x += weight * q.x;
        y += weight * q.y;
        xx += weight * q.x * q.x;
        xy += weight * q.x * q.y;
        yy += weight * q.y * q.y;
    }

    // A segment counts as its two ends and its middle, weighted by its length.
    void AddSegment(const TSegment& s) {
        Add(s.a, s.length / 4);
        Add((s.a + s.b) / 2, s.length / 2);
        Add(s.b, s.length / 4);
    }

    // The least-squares line, its direction in the sense of `sense`.
    TLine Fit(cv::Point2d sense) const {
        const cv::Point2d c(x / w, y / w);
        const double sxx = xx / w - c.x * c.x;
        const double sxy = xy / w - c.x * c.y;
        const double syy = yy / w - c.y * c.y;
        const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
        cv::Point2d d(std::cos(angle), std::sin(angle));
        if (d.dot(sense) < 0) d = -d;
        return {c, d};
    }
};

struct TBuilder {
    TLineCluster cluster;
    TMoments moments;
    std::vector<TSegment> members;
};

std::vector<TSegment> DetectSegments(const cv::Mat& gray, double smoothing) {
    cv::Ptr<cv::LineSegmentDetector> lsd = cv::createLineSegmentDetector(cv::LSD_REFINE_STD, 1.0);
    cv::Mat smooth;
    cv::GaussianBlur(gray, smooth, cv::Size(), smoothing);
    std::vector<cv::Vec4f> raw;
    lsd->detect(smooth, raw);
    std::vector<TSegment> segments;
    segments.reserve(raw.size());
    for (const cv::Vec4f& r : raw) {
        const cv::Point2d a(r[0], r[1]), b(r[2], r[3]);
        const double length = Length(b - a);
        if (length >= kMinSegment) segments.push_back({a, b, length});
    }
    std::sort(segments.begin(), segments.end(),
              [](const TSegment& s, const TSegment& t) { return s.length > t.length; });
    return segments;
}

bool Joins(const TBuilder& builder, const TSegment& s) {
    const TLine& line = builder.cluster.line;
    const cv::Point2d d = (s.b - s.a) / s.length;
    if (d.dot(line.d) < std::cos(kJoinAngle)) return false;
    return std::abs(SignedDistance(line, s.a)) <= kJoinDistance &&
           std::abs(SignedDistance(line, s.b)) <= kJoinDistance;
}

void Finish(TBuilder& builder) {
    TLineCluster& c = builder.cluster;
    std::vector<cv::Vec2d> spans;
    for (const TSegment& s : builder.members) {
        const double ta = (s.a - c.line.p).dot(c.line.d);
        const double tb = (s.b - c.line.p).dot(c.line.d);
        spans.emplace_back(std::min(ta, tb), std::max(ta, tb));
    }
    std::sort(spans.begin(), spans.end(), [](auto u, auto v) { return u[0] < v[0]; });
    c.spans.clear();
    c.covered = 0;
    for (const cv::Vec2d& s : spans) {
        if (!c.spans.empty() && s[0] <= c.spans.back()[1] + 1) {
            c.spans.back()[1] = std::max(c.spans.back()[1], s[1]);
        } else {
            c.spans.push_back(s);
        }
    }
    for (const cv::Vec2d& s : c.spans) c.covered += s[1] - s[0];
}

}  // namespace

std::vector<TLineCluster> FindLineClusters(const cv::Mat& gray, double smoothing, double minCovered,
                                           size_t maxLines) {
    std::vector<TBuilder> builders;
    // Lines by the direction of their first segment, so that a segment is only compared with
    // lines of about its direction.
    std::array<std::vector<size_t>, kDirectionBins> byDirection;
    for (const TSegment& s : DetectSegments(gray, smoothing)) {
        const int bin = DirectionBin(s.b - s.a);
        size_t home = builders.size();
        for (int k = -1; k <= 1 && home == builders.size(); ++k) {
            for (size_t i : byDirection[(bin + k + kDirectionBins) % kDirectionBins]) {
                if (Joins(builders[i], s)) {
                    home = i;
                    break;
                }
            }
        }
        if (home == builders.size()) {
            builders.emplace_back();
            builders.back().cluster.line = LineThrough(s.a, s.b);
            byDirection[bin].push_back(home);
        }
        TBuilder& b = builders[home];
        b.members.push_back(s);
        b.moments.AddSegment(s);
        b.cluster.line = b.moments.Fit(b.cluster.line.d);
    }
    std::vector<TLineCluster> lines;
    for (TBuilder& b : builders) {
        Finish(b);
        if (b.cluster.covered >= minCovered) lines.push_back(std::move(b.cluster));
    }
    std::sort(lines.begin(), lines.end(),
              [](const TLineCluster& a, const TLineCluster& b) { return a.covered > b.covered; });
    if (lines.size() > maxLines) lines.resize(maxLines);
    return lines;
}

double CoveredLength(const TLineCluster& cluster, double t0, double t1) {
    if (t0 > t1) std::swap(t0, t1);
    double covered = 0;
    for (const cv::Vec2d& s : cluster.spans) {
        covered += std::max(0.0, std::min(t1, s[1]) - std::max(t0, s[0]));
    }
    return covered;
}

}  // namespace imgrectify::detect
