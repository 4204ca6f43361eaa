#include "engine/CameraAspect.h"

#include <algorithm>
#include <cmath>

namespace imgrectify {

namespace {

struct TVec3 {
    double x, y, z;
};

TVec3 Cross(TVec3 a, TVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(TVec3 a, TVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Minus(TVec3 a, TVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVec3 Times(double k, TVec3 a) { return {k * a.x, k * a.y, k * a.z}; }

// The 36 x 24 mm frame's diagonal.
constexpr double kFullFrameDiagonal = 43.2666;

}  // namespace

TCameraAspect EstimateCameraAspect(const std::array<TPointF, 4>& corners, int pictureWidth, int pictureHeight,
                                   std::optional<double> focalLength35mm) {
    // The paper's m1..m4 are the rectangle's corners (0, 0), (w, 0), (0, h), (w, h), in homogeneous
    // coordinates about the principal point, scaled to keep the numbers near 1.
    const double cx = pictureWidth / 2.0, cy = pictureHeight / 2.0;
    const double unit = std::max(1.0, std::hypot(pictureWidth, pictureHeight));
    const auto at = [&](TPointF p) { return TVec3{(p.X - cx) / unit, (p.Y - cy) / unit, 1}; };
    const TVec3 m1 = at(corners[0]), m2 = at(corners[1]), m3 = at(corners[3]), m4 = at(corners[2]);
    const double k2 = Dot(Cross(m1, m4), m3) / Dot(Cross(m2, m4), m3);
    const double k3 = Dot(Cross(m1, m4), m2) / Dot(Cross(m3, m4), m2);
    const TVec3 n2 = Minus(Times(k2, m2), m1);
    const TVec3 n3 = Minus(Times(k3, m3), m1);
    TCameraAspect result;
    // n2 and n3 are the images of the rectangle's sides; their third components vanish for a side
    // direction parallel to the picture, where the focal length has no effect to measure.
    const double scale = std::max(std::hypot(n2.x, n2.y), std::hypot(n3.x, n3.y));
    const double focalSquared = -(n2.x * n3.x + n2.y * n3.y) / (n2.z * n3.z);
    if (std::abs(n2.z * n3.z) > 1e-9 * scale * scale && std::isfinite(focalSquared) && focalSquared > 0) {
        result.focalPixels = std::sqrt(focalSquared) * unit;
        result.focalFromOutline = true;
    } else {
        const double focal35 = focalLength35mm.value_or(kDefaultFocalLength35mm);
        result.focalPixels = focal35 / kFullFrameDiagonal * std::hypot(pictureWidth, pictureHeight);
    }
    const double f = result.focalPixels / unit;
    const double width = std::sqrt((n2.x * n2.x + n2.y * n2.y) / (f * f) + n2.z * n2.z);
    const double height = std::sqrt((n3.x * n3.x + n3.y * n3.y) / (f * f) + n3.z * n3.z);
    result.ratio = width / height;
    return result;
}

}  // namespace imgrectify
