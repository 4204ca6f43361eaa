#pragma once
// What both ways of the smooth filters share: colours as vectors of floats, the plan of one
// straightening (mapping and weights), and sampling through the source readers, which give white
// outside the picture: the way for every pixel format and for footprints crossing the border.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/FilterKernel.h"
#include "engine/Homography.h"
#include "engine/SmoothFootprint.h"
#include "engine/SmoothWeights.h"
#include "picture/Color.h"

namespace imgrectify::smooth {

using TFloat4 = float __attribute__((vector_size(16)));
using TInts4 = int32_t __attribute__((vector_size(16)));
using TBytes4 = uint8_t __attribute__((vector_size(4)));
using TBytes16 = uint8_t __attribute__((vector_size(16)));

// Blue, green, red and a fourth value that is not colour.
IMGRECTIFY_INLINE TFloat4 Channels(TColor c) {
    return TFloat4{static_cast<float>(BlueOf(c)), static_cast<float>(GreenOf(c)), static_cast<float>(RedOf(c)), 0};
}

inline constexpr TFloat4 kWhiteChannels{255, 255, 255, 0};

// Rounds and clamps v's blue, green and red into out[0..2].
IMGRECTIFY_INLINE void StoreChannels(uint8_t* out, TFloat4 v) {
    const TFloat4 zero{}, full = zero + 255.0f;
    v += 0.5f;
    v = v < zero ? zero : v;
    v = v > full ? full : v;
    const TInts4 whole = __builtin_convertvector(v, TInts4);
    TBytes16 bytes;
    std::memcpy(&bytes, &whole, sizeof bytes);
    const TBytes4 low = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12);
    std::memcpy(out, &low, 3);
}

// What every way of sampling a pixel shares: the mapping and the kernel's weights.
struct TSmoothPlan {
    TSmoothPlan(const THomography& mapping, const TFilterKernel& kernel)
        : m(mapping), weights(kernel), radius(kernel.radius) {}
    THomography m;
    TAxisWeights weights;
    double radius;
};

// Samples through a reader, which gives white outside the source: every pixel format, and the
// footprints that cross the source's border.
template <class Reader>
class TReaderSampler {
public:
    TReaderSampler(const Reader& reader, const TSmoothPlan& plan) : reader_(reader), plan_(plan) {}

    TFloat4 Sample(const TFootprint& f) const {
        const TFootprintStretch stretch = StretchOf(f, plan_.radius);
        if (stretch.shape == TFootprintShape::Ellipse) return Ellipse(f, stretch);
        TTapScratch scratchX, scratchY;
        const TTaps tx = plan_.weights.Along(stretch.scaleX, f.x - 0.5, scratchX);
        const TTaps ty = plan_.weights.Along(stretch.scaleY, f.y - 0.5, scratchY);
        return Separable(tx.first, ty.first, tx.count, ty.count, tx.weights, ty.weights);
    }

private:
    TFloat4 Separable(int32_t x0, int32_t y0, int nx, int ny, const float* wx, const float* wy) const {
        TFloat4 sum{};
        for (int r = 0; r < ny; ++r) {
            TFloat4 line{};
            for (int k = 0; k < nx; ++k) line += Channels(reader_.Read(x0 + k, y0 + r)) * wx[k];
            sum += line * wy[r];
        }
        return sum;
    }

    // The kernel stretched along the rotated principal axes: weight k(t1) k(t2), normalised.
    TFloat4 Ellipse(const TFootprint& f, const TFootprintStretch& e) const {
        const double radius = plan_.radius;
        const TKernelTable& table = plan_.weights.Table();
        const double sx = f.x - 0.5, sy = f.y - 0.5;
        const auto yFirst = static_cast<int32_t>(std::ceil(sy - radius * e.reachY));
        const auto yLast = static_cast<int32_t>(std::floor(sy + radius * e.reachY));
        TFloat4 sum{};
        double weightSum = 0;
        for (int32_t py = yFirst; py <= yLast; ++py) {
            const double dy = py - sy;
            // The columns where both |t1| and |t2| stay below the radius: two strips in dx.
            double lo = sx - radius * e.reachX, hi = sx + radius * e.reachX;
            ClipStrip(e.a11, e.a12 * dy, radius, sx, lo, hi);
            ClipStrip(e.a21, e.a22 * dy, radius, sx, lo, hi);
            const auto xFirst = static_cast<int32_t>(std::ceil(lo)), xLast = static_cast<int32_t>(std::floor(hi));
            TFloat4 line{};
            double dx = xFirst - sx;
            for (int32_t px = xFirst; px <= xLast; ++px, dx += 1) {
                const double t1 = e.a11 * dx + e.a12 * dy, t2 = e.a21 * dx + e.a22 * dy;
                if (std::abs(t1) >= radius || std::abs(t2) >= radius) continue;
                const float weight = table(t1) * table(t2);
                line += Channels(reader_.Read(px, py)) * weight;
                weightSum += weight;
            }
            sum += line;
        }
        // A footprint this small always holds its centre's neighbours; a sum near zero would only
        // come from negative lobes cancelling, where the nearest pixel is the honest answer.
        if (std::abs(weightSum) < 1e-3) {
            return Channels(reader_.Read(static_cast<int32_t>(std::floor(f.x)), static_cast<int32_t>(std::floor(f.y))));
        }
        return sum / static_cast<float>(weightSum);
    }

    // Narrows [lo, hi] (source x) to where |k dx + offset| < radius, dx = x - sx.
    static void ClipStrip(double k, double offset, double radius, double sx, double& lo, double& hi) {
        if (std::abs(k) < 1e-12) return;
        double from = (-radius - offset) / k, to = (radius - offset) / k;
        if (from > to) std::swap(from, to);
        lo = std::max(lo, sx + from);
        hi = std::min(hi, sx + to);
    }

    const Reader& reader_;
    const TSmoothPlan& plan_;
};

}  // namespace imgrectify::smooth
