#pragma once
// Where one result pixel of the smooth filters samples the source, and the shape of its
// footprint there. Coordinates: x, y continuous source coordinates (pixel p covers [p, p + 1));
// a kernel is centred on sample coordinates x - 0.5, y - 0.5, on which pixel p sits at p.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Homography.h"

#define IMGRECTIFY_INLINE __attribute__((always_inline)) inline

namespace imgrectify {

// A footprint that stretches the kernel by less than this along a source axis takes it
// unstretched along that axis: a footprint 5% wider changes little in what aliases (the kernel's
// response at the result's Nyquist frequency moves by a few per cent), but the stretched kernel
// reaches further and costs two taps more along the axis.
inline constexpr double kStretchFrom = 1.05;
// Footprints stop growing at this scale, only to keep their numbers finite near an outline's
// horizon; the pyramid bounds the work long before.
inline constexpr double kMaxScale = 1 << 30;
// The work a result pixel may take, in taps, as a multiple of the kernel's taps at its own scale.
inline constexpr int kWorkBound = 3;
// Separable sums take at most this many taps along an axis.
inline constexpr int kMaxAxisTaps = 64;
// Stretches up to kTabulatedScale (all that kWorkBound allows) are tabulated in steps of
// 1 / kScaleSteps.
inline constexpr int kScaleSteps = 32;
inline constexpr double kTabulatedScale = 3;
inline constexpr int kTabulatedSteps = static_cast<int>((kTabulatedScale - 1) * kScaleSteps);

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

// True when the larger singular value of a Jacobian whose J J^T is [[p, q], [q, r]],
// sqrt(mean + sqrt(half^2 + q^2)), stays within kStretchFrom. Numbers or vectors of them.
template <class T>
IMGRECTIFY_INLINE auto IsPlain(T p, T q, T r) {
    const T mean = (p + r) / 2, half = (p - r) / 2, room = static_cast<float>(kStretchFrom * kStretchFrom) - mean;
    return (room >= 0) & (half * half + q * q <= room * room);
}

IMGRECTIFY_INLINE float SquareRoot(float x) { return std::sqrt(x); }

template <class T>
IMGRECTIFY_INLINE T SquareRoot(T x) {
    for (int k = 0; k < static_cast<int>(sizeof(T) / sizeof(x[0])); ++k) x[k] = std::sqrt(x[k]);
    return x;
}

// The footprint's shape is worked out in floats (numbers or vectors of them): its stretches are
// rounded to steps of 1 / kScaleSteps anyway, and eight floats take one vector instruction where
// eight doubles take two or more. Every kernel level rounds the same float operations alike.
// J J^T's entries are kept below kLargestSquare first, so that their squares stay finite; a
// footprint that large is summed on the pyramid's top whatever its shape.
inline constexpr double kLargestSquare = kMaxScale * kMaxScale;
IMGRECTIFY_INLINE float ShapeEntry(double entry) {
    return static_cast<float>(std::clamp(entry, -kLargestSquare, kLargestSquare));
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
    const T one = T{} + 1.0f, largest = T{} + static_cast<float>(kLargestSquare);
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
    axes.cosineSquared = length > 1e-24f ? c * c / (length > 1e-24f ? length : one) : one;
    const T sineSquared = 1 - axes.cosineSquared;
    axes.scaleX = SquareRoot(axes.s1Squared * axes.cosineSquared + axes.s2Squared * sineSquared);
    axes.scaleY = SquareRoot(axes.s1Squared * sineSquared + axes.s2Squared * axes.cosineSquared);
    return axes;
}

// The most taps a kernel of this radius takes along an axis stretched by scale.
IMGRECTIFY_INLINE int TapsAlong(double radius, double scale) {
    return 2 * static_cast<int>(std::ceil(radius * std::max(scale, 1.0)));
}

// 2^-level, the size of a source pixel on a pyramid level (0 <= level < 64).
IMGRECTIFY_INLINE double LevelStep(int level) {
    return 1.0 / static_cast<double>(uint64_t{1} << level);
}

// floor(log2(x)) of a finite x >= 1, from its exponent bits.
IMGRECTIFY_INLINE int BinaryExponent(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7FF) - 1023;
}

// Where a footprint is summed: on a level of the pyramid (0: the source), with the kernel
// stretched there by scaleX and scaleY along the source's axes (1: its own scale).
struct TLevelChoice {
    int level = 0;
    double scaleX = 1, scaleY = 1;
};

// Chooses the level for a footprint that stretches the kernel by scaleX, scaleY on the source: the
// finest whose separable sum takes at most kWorkBound times the taps of the kernel at its own
// scale, so that no outline costs more than that per result pixel. Levels above top are not
// there: the footprint takes the kernel's own scale on top.
class TLevelRule {
public:
    TLevelRule(double radius, int top)
        : budget_(kWorkBound * TapsAlong(radius, 1) * TapsAlong(radius, 1)), top_(top) {
        for (int step = 0; step < kSteps; ++step) taps_[step] = TapsAlong(radius, ScaleOfStep(step));
    }
    int Top() const { return top_; }

    IMGRECTIFY_INLINE TLevelChoice Choose(double scaleX, double scaleY) const {
        const double lower = std::min(scaleX, scaleY);
        // On any level below this one both stretches are 2 or more: 16 times the taps at least.
        int level = lower >= 2 ? std::min(BinaryExponent(lower), top_) : 0;
        for (;; ++level) {
            const double step = LevelStep(level);
            const double x = scaleX * step, y = scaleY * step;
            if (x <= kStretchFrom && y <= kStretchFrom) return {level, 1, 1};
            // (Stretches beyond kTabulatedScale are always over the budget.)
            if (x <= kTabulatedScale && y <= kTabulatedScale) {
                const int stepX = StepOf(x), stepY = StepOf(y);
                if (FitsOnALevel(stepX, stepY)) return {level, ScaleOfStep(stepX), ScaleOfStep(stepY)};
            }
            if (level >= top_) return {level, 1, 1};
        }
    }

    // Whether the stretches of these steps keep within the budget on a level.
    IMGRECTIFY_INLINE bool FitsOnALevel(int stepX, int stepY) const { return taps_[stepX] * taps_[stepY] <= budget_; }
    // The step of the table nearest to scale (kStretchFrom < scale <= kTabulatedScale), or 0 (the
    // kernel's own scale) for a scale up to kStretchFrom.
    IMGRECTIFY_INLINE static int StepOf(double scale) {
        return scale <= kStretchFrom ? 0 : static_cast<int>((scale - 1) * kScaleSteps + 0.5);
    }
    IMGRECTIFY_INLINE static double ScaleOfStep(int step) { return 1 + static_cast<double>(step) / kScaleSteps; }

private:
    static constexpr int kSteps = kTabulatedSteps + 1;

    int budget_;
    int top_;
    int taps_[kSteps];  // TapsAlong at each tabulated stretch
};

// The stretch along each source axis of the separable footprint that stands in for a Jacobian
// whose J J^T is [[p, q], [q, r]]: its extent along the axis, at least 1.
IMGRECTIFY_INLINE void AxisScales(double p, double q, double r, double& scaleX, double& scaleY) {
    const float shapeP = ShapeEntry(p), shapeQ = ShapeEntry(q), shapeR = ShapeEntry(r);
    if (IsPlain(shapeP, shapeQ, shapeR)) {
        scaleX = scaleY = 1;
        return;
    }
    const TPrincipalAxes<float> axes = PrincipalAxes(shapeP, shapeQ, shapeR);
    scaleX = axes.scaleX, scaleY = axes.scaleY;
}

}  // namespace imgrectify
