#include "detect/QuadCandidates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace imgrectify::detect {

namespace {

// Opposite sides of a photographed page rarely differ in direction by more than this.
constexpr double kMaxOppositeAngle = 50 * CV_PI / 180;
// A page takes at least this part of the picture.
constexpr double kMinAreaShare = 0.04;
// Corners may lie this share of the picture's size beyond its edges.
constexpr double kOutsideShare = 0.08;
// Coverage a frame edge is credited with: it shows no edge, but a cut page runs along it.
constexpr double kFrameEdgeCover = 0.5;

struct TLineRef {
    TLine line;
    const TLineCluster* cluster;  // null for a frame edge
};

std::vector<TLineRef> WithFrameEdges(const std::vector<TLineCluster>& lines, cv::Size size) {
    std::vector<TLineRef> refs;
    for (const TLineCluster& c : lines) refs.push_back({c.line, &c});
    const double w = size.width - 1, h = size.height - 1;
    const cv::Point2d corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) refs.push_back({LineThrough(corners[i], corners[(i + 1) % 4]), nullptr});
    return refs;
}

double SideCover(const TLineRef& ref, cv::Point2d a, cv::Point2d b) {
    if (!ref.cluster) return kFrameEdgeCover * Length(b - a);
    const TLine& l = ref.cluster->line;
    return CoveredLength(*ref.cluster, (a - l.p).dot(l.d), (b - l.p).dot(l.d));
}

// Pairs of lines that could be opposite sides of one page.
std::vector<std::pair<int, int>> OppositePairs(const std::vector<TLineRef>& refs, cv::Size size) {
    const double minGap = 0.1 * std::min(size.width, size.height);
    std::vector<std::pair<int, int>> pairs;
    const int n = static_cast<int>(refs.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (!refs[i].cluster && !refs[j].cluster) continue;
            if (std::abs(refs[i].line.d.dot(refs[j].line.d)) < std::cos(kMaxOppositeAngle)) continue;
            if (std::abs(SignedDistance(refs[i].line, refs[j].line.p)) < minGap) continue;
            pairs.emplace_back(i, j);
        }
    }
    return pairs;
}

// What the candidates' corners and corner angles need of each ordered pair of lines, worked out
// once: the same pair meets in thousands of candidates.
class TLineMeetings {
public:
    TLineMeetings(const std::vector<TLineRef>& refs, cv::Size size) : n_(refs.size()), meetings_(n_ * n_) {
        // A corner's turn, measured on the corners, equals the lines' own to within rounding:
        // only pairs clearly too shallow for it are left out here.
        const double shallow = std::cos(kMinCornerAngle) + 1e-6;
        for (size_t a = 0; a < n_; ++a) {
            for (size_t b = 0; b < n_; ++b) {
                TMeeting& m = meetings_[a * n_ + b];
                m.steep = std::abs(refs[a].line.d.dot(refs[b].line.d)) <= shallow;
                const auto corner = Intersect(refs[a].line, refs[b].line);
                m.inside = corner && CornerInReach(*corner, size);
                if (m.inside) m.corner = *corner;
            }
        }
    }

    // Where side a, then side b, meet, when inside; nothing otherwise.
    const cv::Point2d* Corner(int a, int b) const {
        const TMeeting& m = meetings_[a * n_ + b];
        return m.inside ? &m.corner : nullptr;
    }
    // False when lines a and b cannot meet at a corner as steep as a page's.
    bool Steep(int a, int b) const { return meetings_[a * n_ + b].steep; }

private:
    struct TMeeting {
        cv::Point2d corner;
        bool inside = false;
        bool steep = false;
    };
    size_t n_;
    std::vector<TMeeting> meetings_;
};

// The candidate of pairs p and q in c; false when they make none. Most pairs of pairs fail on
// their corners, before c is touched.
bool MakeCandidate(const std::vector<TLineRef>& refs, const TLineMeetings& meetings, std::pair<int, int> p,
                   std::pair<int, int> q, cv::Size size, TCandidate& c) {
    // Sides in the order p.first, q.first, p.second, q.second around the outline.
    const std::array<int, 4> sides = {p.first, q.first, p.second, q.second};
    std::array<const cv::Point2d*, 4> corners{};
    for (int i = 0; i < 4; ++i) {
        if (!meetings.Steep(sides[(i + 3) % 4], sides[i])) return false;
    }
    for (int i = 0; i < 4; ++i) {
        corners[i] = meetings.Corner(sides[(i + 3) % 4], sides[i]);
        if (!corners[i]) return false;
    }
    for (int i = 0; i < 4; ++i) c.corners[i] = *corners[i];
    // corners[i] now starts side i; orient clockwise.
    c.sides = sides;
    if (SignedArea(c.corners) < 0) {
        // Corners 3, 2, 1, 0: the side from 3 to 2 is side 2, and so on round.
        std::reverse(c.corners.begin(), c.corners.end());
        c.sides = {sides[2], sides[1], sides[0], sides[3]};
    }
    const double area = SignedArea(c.corners);
    const double frame = static_cast<double>(size.width) * size.height;
    if (area < kMinAreaShare * frame) return false;
    if (!IsConvexWithAngles(c.corners, kMinCornerAngle)) return false;
    double cover = 0, perimeter = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d a = c.corners[i], b = c.corners[(i + 1) % 4];
        cover += SideCover(refs[c.sides[i]], a, b);
        // Not Length: hypot's guard against overflow is of no use at picture sizes, and on
        // tens of thousands of candidates it cost more than the rest of the sum.
        perimeter += std::sqrt((b - a).dot(b - a));
    }
    c.prior = (cover / perimeter) * std::pow(area / frame, 0.25);
    return true;
}

}  // namespace

bool CornerInReach(cv::Point2d q, cv::Size size) {
    const double mx = kOutsideShare * size.width, my = kOutsideShare * size.height;
    return q.x >= -mx && q.y >= -my && q.x <= size.width - 1 + mx && q.y <= size.height - 1 + my;
}

std::vector<TCandidate> QuadCandidates(const std::vector<TLineCluster>& lines, cv::Size size,
                                       size_t keep) {
    const std::vector<TLineRef> refs = WithFrameEdges(lines, size);
    const auto pairs = OppositePairs(refs, size);
    const TLineMeetings meetings(refs, size);
    // Tens of thousands pass: each is kept as its prior and its two pairs, and only the best
    // are built again in full.
    struct TFound {
        double prior;
        uint32_t p, q;
    };
    std::vector<TFound> found;
    TCandidate c;
    for (size_t a = 0; a < pairs.size(); ++a) {
        for (size_t b = a + 1; b < pairs.size(); ++b) {
            const auto p = pairs[a], q = pairs[b];
            if (p.first == q.first || p.first == q.second || p.second == q.first ||
                p.second == q.second) {
                continue;
            }
            if (std::abs(refs[p.first].line.d.dot(refs[q.first].line.d)) > std::cos(kMinCornerAngle)) continue;
            if (MakeCandidate(refs, meetings, p, q, size, c)) {
                found.push_back({c.prior, static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
            }
        }
    }
    const size_t n = std::min(keep, found.size());
    std::partial_sort(found.begin(), found.begin() + n, found.end(),
                      [](const TFound& x, const TFound& y) { return x.prior > y.prior; });
    std::vector<TCandidate> best;
    best.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        MakeCandidate(refs, meetings, pairs[found[k].p], pairs[found[k].q], size, c);
        for (int& s : c.sides) {
            if (!refs[s].cluster) s = -1;
        }
        best.push_back(c);
    }
    return best;
}

}  // namespace imgrectify::detect
