#include "detect/Geometry.h"

#include <algorithm>
#include <cmath>

namespace imgrectify::detect {

TLine LineThrough(cv::Point2d a, cv::Point2d b) {
    const cv::Point2d v = b - a;
    const double length = Length(v);
    return {a, length > 0 ? v / length : cv::Point2d(1, 0)};
}

std::optional<cv::Point2d> Intersect(const TLine& a, const TLine& b) {
    const double cross = Cross(a.d, b.d);
    if (std::abs(cross) < 0.01) return std::nullopt;
    const double t = Cross(b.p - a.p, b.d) / cross;
    return a.p + t * a.d;
}

double SignedDistance(const TLine& line, cv::Point2d q) { return Normal(line.d).dot(q - line.p); }

double AngleBetween(cv::Point2d d1, cv::Point2d d2) {
    const double c = std::min(1.0, std::abs(d1.dot(d2)));
    return std::acos(c);
}

double SignedArea(const TQuad& quad) {
    double twice = 0;
    for (int i = 0; i < 4; ++i) twice += Cross(quad[i], quad[(i + 1) % 4]);
    return twice / 2;
}

bool IsConvexWithAngles(const TQuad& quad, double minAngle) {
    const double sense = SignedArea(quad) >= 0 ? 1 : -1;
    // Candidate outlines are tried by the hundred thousand and most fail on a corner's turn:
    // the cheap test goes first, and the turn's cosine is compared squared, without roots.
    const double maxTurnCosine = std::cos(minAngle);
    const double maxSquared = maxTurnCosine * maxTurnCosine;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d in = quad[i] - quad[(i + 3) % 4];
        const cv::Point2d out = quad[(i + 1) % 4] - quad[i];
        // A side of no length turns nowhere: its cross product is zero too.
        if (sense * Cross(in, out) <= 0) return false;
        // The inner angle is pi minus the turn between the sides; both lie within
        // [minAngle, pi - minAngle] when the turn's cosine is no larger than cos(minAngle).
        const double dot = in.dot(out);
        if (dot * dot > maxSquared * in.dot(in) * out.dot(out)) return false;
    }
    return true;
}

TQuad TopLeftClockwise(TQuad quad) {
    if (SignedArea(quad) < 0) std::swap(quad[1], quad[3]);
    const auto first = std::min_element(quad.begin(), quad.end(), [](auto a, auto b) {
        return a.x + a.y < b.x + b.y;
    });
    std::rotate(quad.begin(), first, quad.end());
    return quad;
}

}  // namespace imgrectify::detect
