#pragma once
// Lines, intersections and quadrilaterals in picture coordinates (doubles, y downwards).
#include <array>
#include <optional>

#include <opencv2/core.hpp>

namespace imgrectify::detect {

// The points p + t * d; d has length 1.
struct TLine {
    cv::Point2d p;
    cv::Point2d d;
};

inline double Cross(cv::Point2d a, cv::Point2d b) { return a.x * b.y - a.y * b.x; }
inline cv::Point2d Normal(cv::Point2d d) { return {-d.y, d.x}; }
inline double Length(cv::Point2d v) { return std::hypot(v.x, v.y); }

TLine LineThrough(cv::Point2d a, cv::Point2d b);
// Nothing for lines closer to parallel than about half a degree.
std::optional<cv::Point2d> Intersect(const TLine& a, const TLine& b);
// Distance of q from the line, positive on the side Normal(d) points to.
double SignedDistance(const TLine& line, cv::Point2d q);
// Angle between the lines' directions ignoring their sense, in [0, pi/2].
double AngleBetween(cv::Point2d d1, cv::Point2d d2);

using TQuad = std::array<cv::Point2d, 4>;

// Area with sign: positive when the corners run clockwise on the screen (y downwards).
double SignedArea(const TQuad& quad);
// True when all four turns go the same way and every inner angle lies in [minAngle, pi - minAngle].
bool IsConvexWithAngles(const TQuad& quad, double minAngle);
// The same corners, clockwise on the screen, starting with the top-left one.
TQuad TopLeftClockwise(TQuad quad);

}  // namespace imgrectify::detect
