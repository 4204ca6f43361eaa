#pragma once
// Synthetic photos of a rectangle whose true width:height is known: the ground truth of the
// camera aspect estimate.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/QuadRecord.h"

namespace imgrectify::testing {

// The focal length in pixels of a 35 mm-equivalent lens on a picture of width x height (the
// 35 mm frame's diagonal is 43.27 mm).
inline double FocalPixels(double focal35mm, int width, int height) {
    return focal35mm / 43.2666 * std::hypot(width, height);
}

// A rectangle of the given width:height seen by a pinhole camera with square pixels and the
// principal point at the centre of a width x height picture, turned by tilt (about the
// horizontal axis), pan (about the vertical one) and roll, in degrees, and shifted off the axis;
// corners top-left, top-right, bottom-right, bottom-left.
inline std::array<TPointF, 4> PinholeView(int width, int height, double ratio, double focalPixels, double tilt,
                                          double pan, double roll, double shiftX = 0, double shiftY = 0) {
    const double rad = std::numbers::pi / 180;
    const double ct = std::cos(tilt * rad), st = std::sin(tilt * rad), cp = std::cos(pan * rad),
                 sp = std::sin(pan * rad), cr = std::cos(roll * rad), sr = std::sin(roll * rad);
    const double half[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::array<TPointF, 4> corners;
    for (size_t k = 0; k < corners.size(); ++k) {
        const double x = half[k][0] * ratio, y = half[k][1], z = 0;
        // roll about z, tilt about x, pan about y
        const double x1 = cr * x - sr * y, y1 = sr * x + cr * y;
        double y2 = ct * y1 - st * z;
        const double z2 = st * y1 + ct * z;
        double x3 = cp * x1 + sp * z2;
        const double z3 = -sp * x1 + cp * z2 + 3.2 * std::max(ratio, 1.0);
        x3 += shiftX, y2 += shiftY;
        corners[k] = {width / 2.0 + focalPixels * x3 / z3, height / 2.0 + focalPixels * y2 / z3};
    }
    return corners;
}

}  // namespace imgrectify::testing
