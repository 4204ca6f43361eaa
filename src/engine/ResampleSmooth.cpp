#include "engine/ResampleSmooth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/ParallelRows.h"
#include "engine/SourceReaders.h"
#include "picture/Bitmap.h"

namespace imgrectify {

namespace {

// Coordinates here: x, y continuous source coordinates (pixel p covers [p, p + 1)); a kernel is
// centred on sample coordinates x - 0.5, y - 0.5, on which pixel p sits at p.

using TFloat4 = float __attribute__((vector_size(16)));
using TBytes4 = uint8_t __attribute__((vector_size(4)));

// Blue, green, red (and a fourth byte that is not colour) of the four bytes at p.
inline TFloat4 LoadBytes(const uint8_t* p) {
    TBytes4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, TFloat4);
}

inline TFloat4 Channels(TColor c) {
    return TFloat4{static_cast<float>(BlueOf(c)), static_cast<float>(GreenOf(c)), static_cast<float>(RedOf(c)), 0};
}

inline constexpr TFloat4 kWhiteChannels{255, 255, 255, 0};

inline void StoreChannels(uint8_t* out, TFloat4 v) {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::clamp(v[k] + 0.5f, 0.0f, 255.0f));
}

// Result pixels whose footprint stretches the kernel by less than this take it unstretched: a
// footprint 5% wider changes little in what aliases (the kernel's response at the result's Nyquist
// frequency moves by a few per cent), but the stretched footprint costs a two-dimensional sum.
constexpr double kStretchFrom = 1.05;

// Fractions of a pixel the separable weights are tabulated at.
constexpr int kPhases = 256;
// Steps per source pixel of the stretched kernel's table.
constexpr int kKernelSteps = 256;
// Footprints stop growing at this scale (a result pixel covering more than this many source pixels
// along an axis, near an outline's horizon): the work per pixel stays bounded.
constexpr double kMaxScale = 128;

// Weights of a kernel at its own scale: for each phase, the taps' weights normalised to sum 1.
class TSeparableWeights {
public:
    explicit TSeparableWeights(const TFilterKernel& kernel)
        : taps_(2 * static_cast<int>(std::ceil(kernel.radius))), weights_(static_cast<size_t>(kPhases * taps_)) {
        for (int phase = 0; phase < kPhases; ++phase) {
            float* w = &weights_[static_cast<size_t>(phase * taps_)];
            double sum = 0;
            for (int k = 0; k < taps_; ++k) {
                const double distance = std::abs(static_cast<double>(phase) / kPhases + (taps_ / 2 - 1) - k);
                const double value = distance < kernel.radius ? kernel.weight(distance) : 0.0;
                w[k] = static_cast<float>(value);
                sum += value;
            }
            for (int k = 0; k < taps_; ++k) w[k] = static_cast<float>(w[k] / sum);
        }
    }
    int Taps() const { return taps_; }
    // First tap and weights for sample coordinate s.
    const float* At(double s, int32_t& first) const {
        const double base = std::floor(s);
        auto phase = static_cast<int>((s - base) * kPhases + 0.5);
        auto whole = static_cast<int32_t>(base);
        if (phase == kPhases) phase = 0, ++whole;
        first = whole - (taps_ / 2 - 1);
        return &weights_[static_cast<size_t>(phase * taps_)];
    }

private:
    int taps_;
    std::vector<float> weights_;
};

// A kernel's weights by distance, for the stretched footprints.
class TKernelTable {
public:
    explicit TKernelTable(const TFilterKernel& kernel)
        : radius_(kernel.radius), values_(static_cast<size_t>(std::ceil(kernel.radius * kKernelSteps)) + 2) {
        for (size_t k = 0; k < values_.size(); ++k) {
            const double x = static_cast<double>(k) / kKernelSteps;
            values_[k] = x < radius_ ? static_cast<float>(kernel.weight(x)) : 0.0f;
        }
    }
    double Radius() const { return radius_; }
    // |t| < radius.
    float operator()(double t) const { return values_[static_cast<size_t>(std::abs(t) * kKernelSteps + 0.5)]; }

private:
    double radius_;
    std::vector<float> values_;
};

// Where one result pixel samples: its source point and how the mapping stretches there.
struct TFootprint {
    double x = 0, y = 0;
    // The Jacobian of the result-to-source mapping (source pixels per result pixel).
    double j11 = 0, j12 = 0, j21 = 0, j22 = 0;
};

// Largest singular value squared of the Jacobian: the largest eigenvalue of J J^T.
inline double LargestScaleSquared(const TFootprint& f, double& p, double& q, double& r) {
    p = f.j11 * f.j11 + f.j12 * f.j12;
    q = f.j11 * f.j21 + f.j12 * f.j22;
    r = f.j21 * f.j21 + f.j22 * f.j22;
    const double mean = (p + r) / 2, half = (p - r) / 2;
    return mean + std::sqrt(half * half + q * q);
}

template <class Reader>
class TSmoothResampler {
public:
    TSmoothResampler(const Reader& reader, const TBitmap& source, const THomography& m, const TFilterKernel& kernel)
        : reader_(reader),
          m_(m),
          separable_(kernel),
          table_(kernel),
          width_(source.Width()),
          height_(source.Height()),
          direct_(std::is_same_v<Reader, TDirectReader> && !source.Empty()),
          bits_(direct_ ? source.ConstBits() : nullptr),
          stride_(source.Stride()),
          bytesPerPixel_(BitsPerPixel(source.PixelFormat()) / 8),
          lastSafeRow_(LastSafeRow(source)) {}

    void Row(int32_t j, int32_t width, uint8_t* out) const {
        const double v = j + 0.5;
        for (int32_t i = 0; i < width; ++i, out += 3) {
            const double u = i + 0.5;
            const double w = m_.g * u + m_.h * v + 1;
            // Beyond the horizon of a folded or self-crossing outline nothing of the source maps here.
            if (!(w > 1e-12)) {
                StoreChannels(out, kWhiteChannels);
                continue;
            }
            const double inverse = 1 / w;
            TFootprint f;
            f.x = (m_.a * u + m_.b * v + m_.c) * inverse;
            f.y = (m_.d * u + m_.e * v + m_.f) * inverse;
            f.j11 = (m_.a - m_.g * f.x) * inverse;
            f.j12 = (m_.b - m_.h * f.x) * inverse;
            f.j21 = (m_.d - m_.g * f.y) * inverse;
            f.j22 = (m_.e - m_.h * f.y) * inverse;
            StoreChannels(out, Sample(f));
        }
    }

private:
    static int32_t LastSafeRow(const TBitmap& source) {
        // A four-byte load of the last pixel of a pf24bit picture without row padding passes the
        // end of the pixels: such a picture's last row is read through the reader.
        const bool tight = BitsPerPixel(source.PixelFormat()) == 24 && source.Stride() == 3 * size_t(source.Width());
        return tight ? source.Height() - 2 : source.Height() - 1;
    }

    TFloat4 Sample(const TFootprint& f) const {
        if (!(std::abs(f.x) < 1e9 && std::abs(f.y) < 1e9)) return kWhiteChannels;
        double p, q, r;
        if (LargestScaleSquared(f, p, q, r) <= kStretchFrom * kStretchFrom) return Separable(f.x - 0.5, f.y - 0.5);
        return Stretched(f, p, q, r);
    }

    TFloat4 Separable(double sx, double sy) const {
        int32_t x0, y0;
        const float* wx = separable_.At(sx, x0);
        const float* wy = separable_.At(sy, y0);
        const int n = separable_.Taps();
        if (direct_ && x0 >= 0 && y0 >= 0 && x0 + n <= width_ && y0 + n - 1 <= lastSafeRow_) {
            switch (n) {
                case 2: return DirectTaps<2>(x0, y0, wx, wy);
                case 4: return DirectTaps<4>(x0, y0, wx, wy);
                case 6: return DirectTaps<6>(x0, y0, wx, wy);
                default: break;
            }
        }
        TFloat4 sum{};
        for (int r = 0; r < n; ++r) {
            TFloat4 line{};
            for (int k = 0; k < n; ++k) line += Channels(reader_.Read(x0 + k, y0 + r)) * wx[k];
            sum += line * wy[r];
        }
        return sum;
    }

    template <int N>
    TFloat4 DirectTaps(int32_t x0, int32_t y0, const float* wx, const float* wy) const {
        const uint8_t* row = bits_ + stride_ * static_cast<size_t>(y0) + static_cast<size_t>(bytesPerPixel_) * x0;
        TFloat4 sum{};
        for (int r = 0; r < N; ++r, row += stride_) {
            TFloat4 line{};
            for (int k = 0; k < N; ++k) line += LoadBytes(row + k * bytesPerPixel_) * wx[k];
            sum += line * wy[r];
        }
        return sum;
    }

    // The kernel stretched along the principal axes of J J^T = [[p, q], [q, r]] by the singular
    // values, each at least 1: weight k(t1) k(t2), t the offset from the sample in those axes
    // divided by the scales.
    TFloat4 Stretched(const TFootprint& f, double p, double q, double r) const {
        const double mean = (p + r) / 2, half = (p - r) / 2, root = std::sqrt(half * half + q * q);
        const double s1 = std::clamp(std::sqrt(mean + root), 1.0, kMaxScale);
        const double s2 = std::clamp(std::sqrt(std::max(mean - root, 0.0)), 1.0, kMaxScale);
        // The principal axis (c, s): the eigenvector of the larger eigenvalue, from the row of
        // J J^T - mean - root that keeps its precision.
        double c = half >= 0 ? half + root : q, s = half >= 0 ? q : root - half;
        const double length = std::hypot(c, s);
        if (length > 1e-12) {
            c /= length, s /= length;
        } else {
            c = 1, s = 0;  // a circle: any axis
        }
        // t1 = (c dx + s dy) / s1, t2 = (-s dx + c dy) / s2 for the offset (dx, dy).
        const double a11 = c / s1, a12 = s / s1, a21 = -s / s2, a22 = c / s2;
        const double radius = table_.Radius();
        const double reachX = radius * (std::abs(c) * s1 + std::abs(s) * s2);
        const double reachY = radius * (std::abs(s) * s1 + std::abs(c) * s2);
        const double sx = f.x - 0.5, sy = f.y - 0.5;
        const auto yFirst = static_cast<int32_t>(std::ceil(sy - reachY));
        const auto yLast = static_cast<int32_t>(std::floor(sy + reachY));
        TFloat4 sum{};
        double weightSum = 0;
        for (int32_t py = yFirst; py <= yLast; ++py) {
            const double dy = py - sy;
            // The columns where both |t1| and |t2| stay below the radius: two strips in dx.
            double lo = sx - reachX, hi = sx + reachX;
            ClipStrip(a11, a12 * dy, radius, sx, lo, hi);
            ClipStrip(a21, a22 * dy, radius, sx, lo, hi);
            const auto xFirst = static_cast<int32_t>(std::ceil(lo)), xLast = static_cast<int32_t>(std::floor(hi));
            TFloat4 line{};
            double dx = xFirst - sx;
            for (int32_t px = xFirst; px <= xLast; ++px, dx += 1) {
                const double t1 = a11 * dx + a12 * dy, t2 = a21 * dx + a22 * dy;
                if (std::abs(t1) >= radius || std::abs(t2) >= radius) continue;
                const float weight = table_(t1) * table_(t2);
                line += Channels(reader_.Read(px, py)) * weight;
                weightSum += weight;
            }
            sum += line;
        }
        // A footprint this small always holds its centre's neighbours; a sum near zero would only
        // come from negative lobes cancelling, where the nearest pixel is the honest answer.
        if (std::abs(weightSum) < 1e-3) return Channels(reader_.Read(static_cast<int32_t>(std::floor(f.x)), static_cast<int32_t>(std::floor(f.y))));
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
    THomography m_;
    TSeparableWeights separable_;
    TKernelTable table_;
    int32_t width_;
    int32_t height_;
    bool direct_;
    const uint8_t* bits_;
    size_t stride_;
    int bytesPerPixel_;
    int32_t lastSafeRow_;
};

constexpr int32_t kBandRows = 16;

}  // namespace

void ResampleSmooth(const TBitmap& source, const THomography& toSource, const TFilterKernel& kernel,
                    TBitmap& output, int threadCount) {
    if (output.Width() == 0 || output.Height() == 0) return;
    WithSourceReader(source, [&](const auto& reader) {
        using TReader = std::decay_t<decltype(reader)>;
        const TSmoothResampler<TReader> resampler(reader, source, toSource, kernel);
        const int32_t width = output.Width();
        uint8_t* bits = output.Bits();
        const size_t stride = output.Stride();
        ForEachBand(
            output.Height(), kBandRows, RowThreadCount(threadCount, width, output.Height()),
            [&](int32_t first, int32_t end) {
                for (int32_t j = first; j < end; ++j) resampler.Row(j, width, bits + stride * static_cast<size_t>(j));
            },
            [](int32_t) {});
    });
}

}  // namespace imgrectify
