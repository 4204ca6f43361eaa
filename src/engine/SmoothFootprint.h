#pragma once
// Where one result pixel of the smooth filters samples the source, and the shape of its
// footprint there. Coordinates: x, y continuous source coordinates (pixel p covers [p, p + 1));
// a kernel is centred on sample coordinates x - 0.5, y - 0.5, on which pixel p sits at p.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Homography.h"

#define IMGRECTIFY_INLINE __attribute__((always_inline)) inline

namespace imgrectify {

// Result pixels whose footprint stretches the kernel by less than this take it unstretched: a
// footprint 5% wider changes little in what aliases (the kernel's response at the result's Nyquist
// frequency moves by a few per cent), but the stretched footprint costs a larger sum.
inline constexpr double kStretchFrom = 1.05;
// Footprints stop growing at this scale (a result pixel covering more than this many source pixels
// along an axis, near an outline's horizon): the work per pixel stays bounded.
inline constexpr double kMaxScale = 128;
// A stretched footprint whose principal axis lies within this sine of a source axis, or whose two
// scales differ by less than kRoundness, is summed separably along the source axes, stretched by
// the footprint's extent along each: the same reach within 5% in every direction, at a fraction
// of the cost of the rotated sum.
inline constexpr double kAxisSine = 0.1;
inline constexpr double kRoundness = 1.1;
// Separable sums take at most this many taps along an axis; larger footprints take the rotated
// sum, which visits only the taps inside the ellipse.
inline constexpr int kMaxAxisTaps = 64;


// A result point mapped into the source: numbers, or vectors of them for several points.
template <class T>
struct TMappedPoint {
    T x{}, y{};
    // The Jacobian of the result-to-source mapping (source pixels per result pixel).
    T j11{}, j12{}, j21{}, j22{};
    // J J^T = [[p, q], [q, r]], whose eigenvalues are the squared singular values.
    IMGRECTIFY_INLINE T P() const { return j11 * j11 + j12 * j12; }
    IMGRECTIFY_INLINE T Q() const { return j11 * j21 + j12 * j22; }
    IMGRECTIFY_INLINE T R() const { return j21 * j21 + j22 * j22; }
};
using TFootprint = TMappedPoint<double>;

// The result point (u, v) mapped, where w = g u + h v + 1 is given as its inverse.
template <class T>
IMGRECTIFY_INLINE TMappedPoint<T> Mapped(const THomography& m, T u, double v, T inverse) {
    TMappedPoint<T> f;
    f.x = (m.a * u + (m.b * v + m.c)) * inverse;
    f.y = (m.d * u + (m.e * v + m.f)) * inverse;
    f.j11 = (m.a - m.g * f.x) * inverse;
    f.j12 = (m.b - m.h * f.x) * inverse;
    f.j21 = (m.d - m.g * f.y) * inverse;
    f.j22 = (m.e - m.h * f.y) * inverse;
    return f;
}

// The footprint of the result point (u, v); false beyond the horizon of a folded or self-crossing
// outline, where nothing of the source maps, or where the point lies absurdly far away.
IMGRECTIFY_INLINE bool FootprintAt(const THomography& m, double u, double v, TFootprint& f) {
    const double w = m.g * u + (m.h * v + 1);
    if (!(w > 1e-12)) return false;
    f = Mapped(m, u, v, 1 / w);
    return std::abs(f.x) < 1e9 && std::abs(f.y) < 1e9;
}

enum class TFootprintShape {
    Plain,    // the kernel at its own scale
    Axes,     // stretched by scaleX, scaleY along the source's axes
    Ellipse,  // stretched along the rotated principal axes of J J^T
};

struct TFootprintStretch {
    TFootprintShape shape = TFootprintShape::Plain;
    double scaleX = 1, scaleY = 1;          // Axes
    double a11 = 1, a12 = 0, a21 = 0, a22 = 1;  // Ellipse: t = A (dx, dy), weight k(t1) k(t2)
    double reachX = 1, reachY = 1;          // Ellipse: the ellipse's half extents, in kernel radii
};

// True when the larger singular value of a Jacobian whose J J^T is [[p, q], [q, r]],
// sqrt(mean + sqrt(half^2 + q^2)), stays within kStretchFrom. Numbers or vectors of them.
template <class T>
IMGRECTIFY_INLINE auto IsPlain(T p, T q, T r) {
    const T mean = (p + r) / 2, half = (p - r) / 2, room = kStretchFrom * kStretchFrom - mean;
    return (room >= 0) & (half * half + q * q <= room * room);
}

IMGRECTIFY_INLINE double SquareRoot(double x) { return std::sqrt(x); }

template <class T>
IMGRECTIFY_INLINE T SquareRoot(T x) {
    for (int k = 0; k < static_cast<int>(sizeof(T) / sizeof(double)); ++k) x[k] = std::sqrt(x[k]);
    return x;
}

// What the principal axes of J J^T = [[p, q], [q, r]] say of the footprint: its singular values
// squared (each at least 1), the squared cosine of its principal axis with the source's x axis,
// and the stretch along each source axis of the separable footprint that stands in for it.
// Numbers or vectors of them.
template <class T>
struct TPrincipalAxes {
    T s1Squared, s2Squared, cosineSquared, scaleX, scaleY;
};

template <class T>
IMGRECTIFY_INLINE TPrincipalAxes<T> PrincipalAxes(T p, T q, T r) {
    const T one = T{} + 1.0, largest = T{} + kMaxScale * kMaxScale;
    const T mean = (p + r) / 2, half = (p - r) / 2;
    const T root = SquareRoot(half * half + q * q);
    TPrincipalAxes<T> axes;
    const T s1 = mean + root, s2 = mean - root;
    axes.s1Squared = s1 < one ? one : (s1 > largest ? largest : s1);
    axes.s2Squared = s2 < one ? one : (s2 > largest ? largest : s2);
    // The principal axis: the eigenvector of the larger eigenvalue, from the row of
    // J J^T - mean - root that keeps its precision; a circle has any axis.
    const T c = half >= 0 ? half + root : q, s = half >= 0 ? q : root - half;
    const T length = c * c + s * s;
    axes.cosineSquared = length > 1e-24 ? c * c / (length > 1e-24 ? length : one) : one;
    const T sineSquared = 1 - axes.cosineSquared;
    axes.scaleX = SquareRoot(axes.s1Squared * axes.cosineSquared + axes.s2Squared * sineSquared);
    axes.scaleY = SquareRoot(axes.s1Squared * sineSquared + axes.s2Squared * axes.cosineSquared);
    return axes;
}

// True where the separable footprint stands in for the rotated one (TFootprintShape::Axes).
template <class T>
IMGRECTIFY_INLINE auto TakesAxes(const TPrincipalAxes<T>& axes, double radius) {
    const T larger = axes.scaleX > axes.scaleY ? axes.scaleX : axes.scaleY;
    return ((axes.s1Squared <= axes.s2Squared * (kRoundness * kRoundness)) |
            (axes.cosineSquared >= 1 - kAxisSine * kAxisSine) | (axes.cosineSquared <= kAxisSine * kAxisSine)) &
           (2 * radius * larger + 4 <= kMaxAxisTaps);
}

// How the kernel is stretched for a Jacobian whose J J^T is [[p, q], [q, r]]: along its principal
// axes by its singular values, each at least 1.
IMGRECTIFY_INLINE TFootprintStretch StretchOf(double p, double q, double r, double radius) {
    TFootprintStretch stretch;
    if (IsPlain(p, q, r)) return stretch;
    const TPrincipalAxes<double> axes = PrincipalAxes(p, q, r);
    if (TakesAxes(axes, radius)) {
        stretch.shape = TFootprintShape::Axes;
        stretch.scaleX = axes.scaleX;
        stretch.scaleY = axes.scaleY;
        return stretch;
    }
    stretch.shape = TFootprintShape::Ellipse;
    const double s1 = std::sqrt(axes.s1Squared), s2 = std::sqrt(axes.s2Squared);
    const double c = std::sqrt(axes.cosineSquared), s = std::copysign(std::sqrt(1 - axes.cosineSquared), q);
    // t1 = (c dx + s dy) / s1, t2 = (-s dx + c dy) / s2 for the offset (dx, dy).
    stretch.a11 = c / s1, stretch.a12 = s / s1, stretch.a21 = -s / s2, stretch.a22 = c / s2;
    stretch.reachX = c * s1 + std::abs(s) * s2;
    stretch.reachY = std::abs(s) * s1 + c * s2;
    return stretch;
}

IMGRECTIFY_INLINE TFootprintStretch StretchOf(const TFootprint& f, double radius) {
    return StretchOf(f.P(), f.Q(), f.R(), radius);
}

}  // namespace imgrectify
