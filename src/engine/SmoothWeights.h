#pragma once
// The weights of the smooth filters' kernels, tabulated: along one axis at the kernel's own
// scale or stretched, and by distance for the rotated footprints.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/FilterKernel.h"
#include "engine/SmoothFootprint.h"

namespace imgrectify {

// Fractions of a pixel the weights along an axis are tabulated at.
inline constexpr int kPhases = 256;
// Steps per source pixel of the kernel's table by distance.
inline constexpr int kKernelSteps = 256;

// Weights are whole multiples of 1 / kWeightSteps: times a pixel's 8 bits, at most 24 significant
// bits, exact in a float, so that a sum of such products is the same number whether each step is
// fused or not.
inline constexpr float kWeightSteps = 32768;

// Scales weights[0..count) to sum 1 and rounds them to whole steps, the rounding's remainder going
// to the largest, so that they still sum exactly 1.
IMGRECTIFY_INLINE void NormaliseInSteps(float* weights, int count) {
    if (count <= 0) return;
    float sum = 0;
    for (int k = 0; k < count; ++k) sum += weights[k];
    const float scale = kWeightSteps / sum;
    float steps = 0;
    int largest = 0;
    for (int k = 0; k < count; ++k) {
        weights[k] = std::nearbyint(weights[k] * scale);
        steps += weights[k];
        if (std::abs(weights[k]) > std::abs(weights[largest])) largest = k;
    }
    weights[largest] += kWeightSteps - steps;
    for (int k = 0; k < count; ++k) weights[k] /= kWeightSteps;
}

// Weights are read eight at a time (TTaps::weights): this many past the last may be read, their
// values unused.
inline constexpr int kWeightsReadPast = 8;

// The taps of one sample coordinate along an axis.
struct TTaps {
    int32_t first = 0;               // the first tap
    int count = 0;                   // how many (even)
    const float* weights = nullptr;  // normalised to sum 1, followed by kWeightsReadPast readable floats
};

// Room for taps made per pixel.
struct TTapScratch {
    float weights[kMaxAxisTaps + kWeightsReadPast];
};

// Weights of a kernel stretched by scale (1: its own) along an axis: for each phase, the taps'
// weights normalised to sum 1.
class TSeparableWeights {
public:
    explicit TSeparableWeights(const TFilterKernel& kernel, double scale = 1);
    // The taps of sample coordinate s: Taps() of them at every phase, those at the ends of the
    // kernel's reach weighing 0 at some phases. A count that does not change with the phase costs
    // a few zero taps, but no unforeseeable branch per pixel, and the first tap follows from the
    // whole part alone.
    IMGRECTIFY_INLINE TTaps At(double s) const {
        const double base = std::floor(s);
        auto phase = static_cast<int>((s - base) * kPhases + 0.5);
        auto whole = static_cast<int32_t>(base);
        if (phase == kPhases) phase = 0, ++whole;
        return AtPhase(whole, phase);
    }
    // The same for a sample coordinate of whole part whole and fraction phase / kPhases.
    IMGRECTIFY_INLINE TTaps AtPhase(int32_t whole, int phase) const { return View().AtPhase(whole, phase); }
    // The taps per sample coordinate (even).
    IMGRECTIFY_INLINE int Taps() const { return taps_; }

    // The table's address, for a caller that looks up many taps in turn: held in its own
    // variables, it is not read again through the table for each.
    struct TView {
        int taps;
        const float* weights;
        // The first tap from the whole part of the sample coordinate.
        IMGRECTIFY_INLINE int32_t First(int32_t whole) const { return whole - (taps / 2 - 1); }
        IMGRECTIFY_INLINE const float* WeightsAt(int phase) const { return weights + static_cast<size_t>(phase * taps); }
        IMGRECTIFY_INLINE TTaps AtPhase(int32_t whole, int phase) const { return {First(whole), taps, WeightsAt(phase)}; }
    };
    IMGRECTIFY_INLINE TView View() const { return {taps_, weights_.data()}; }

private:
    int taps_;
    // taps_ per phase, then kWeightsReadPast zeros. Each weight once: a table of each four times
    // over (a pixel's channels) took four times the cache.
    std::vector<float> weights_;
};

// A kernel's weights by distance, for the stretched footprints.
class TKernelTable {
public:
    explicit TKernelTable(const TFilterKernel& kernel);
    double Radius() const { return radius_; }
    // |t| < radius.
    IMGRECTIFY_INLINE float operator()(double t) const {
        return values_[static_cast<size_t>(std::abs(t) * kKernelSteps + 0.5)];
    }
    // The weights of the taps of sample coordinate centre with the kernel stretched by scale, in
    // weights (kMaxAxisTaps + kWeightsReadPast entries), normalised to sum 1 in whole steps and
    // padded with zeros to an even count and kWeightsReadPast beyond; returns the count, the first
    // tap in first.
    IMGRECTIFY_INLINE int AxisWeights(double centre, double scale, int32_t& first, float* weights) const {
        const double reach = radius_ * scale;
        first = static_cast<int32_t>(std::ceil(centre - reach));
        const auto last = static_cast<int32_t>(std::floor(centre + reach));
        const int count = last - first + 1;
        // Every tap lies within the reach, where the table holds the kernel.
        const double step = kKernelSteps / scale;
        const double start = (first - centre) * step;
        for (int k = 0; k < count; ++k) weights[k] = values_[static_cast<size_t>(std::abs(start + k * step) + 0.5)];
        NormaliseInSteps(weights, count);
        const int even = count + count % 2;
        std::fill(weights + count, weights + even + kWeightsReadPast, 0.0f);
        return even;
    }

private:
    double radius_;
    std::vector<float> values_;
};

// The weights along an axis for any stretch: tabulated at the kernel's own scale, tabulated on
// first use for stretches up to kTabulatedScale (rounded to the nearest step, which changes the
// footprint by less than 1%), computed per pixel beyond. Safe to share between threads.
class TAxisWeights {
public:
    explicit TAxisWeights(const TFilterKernel& kernel) : kernel_(kernel), plain_(kernel), table_(kernel) {
        made_[0].store(&plain_, std::memory_order_relaxed);
    }

    const TKernelTable& Table() const { return table_; }
    const TSeparableWeights& Plain() const { return plain_; }
    // The taps of sample coordinate centre with the kernel stretched by scale (at least 1), which
    // scratch may hold.
    IMGRECTIFY_INLINE TTaps Along(double scale, double centre, TTapScratch& scratch) const {
        if (scale <= kTabulatedScale) return Tabulated(scale).At(centre);
        TTaps taps;
        taps.count = table_.AxisWeights(centre, scale, taps.first, scratch.weights);
        taps.weights = scratch.weights;
        return taps;
    }

    // The weights of a stretch of at most kTabulatedScale (1 or less: the kernel's own).
    IMGRECTIFY_INLINE const TSeparableWeights& Tabulated(double scale) const {
        return scale <= 1 ? plain_ : Step(static_cast<int>((scale - 1) * kScaleSteps + 0.5));
    }
    // The weights of the stretch 1 + step / kScaleSteps, 0 <= step <= kTabulatedSteps (0: the
    // kernel's own).
    IMGRECTIFY_INLINE const TSeparableWeights& Step(int step) const {
        // Once made, a table stays: one load finds it, which a once-flag's call per pixel did not.
        const TSeparableWeights* made = made_[static_cast<size_t>(step)].load(std::memory_order_acquire);
        return made ? *made : Make(step);
    }

private:
    static constexpr int kTables = kTabulatedSteps + 1;

    const TSeparableWeights& Make(int step) const;

    TFilterKernel kernel_;
    TSeparableWeights plain_;
    TKernelTable table_;
    mutable std::mutex making_;
    mutable std::array<std::unique_ptr<TSeparableWeights>, kTables> tables_;
    mutable std::array<std::atomic<const TSeparableWeights*>, kTables> made_{};
};

// The weights of kernel, made once for the whole run and shared by every straightening with it
// (by its radius and weight function): a straightening on several threads no longer waits for
// the stretched tables to be made one after the other, and a repeated one (the window's preview)
// finds them made.
const TAxisWeights& SharedAxisWeights(const TFilterKernel& kernel);

}  // namespace imgrectify
