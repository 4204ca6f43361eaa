#pragma once
// The weights of the smooth filters' kernels, tabulated: along one axis at the kernel's own
// scale or stretched, and by distance for the rotated footprints.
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

// The taps of one sample coordinate along an axis.
struct TTaps {
    int32_t first = 0;               // the first tap
    int count = 0;                   // how many (even)
    const float* weights = nullptr;  // normalised to sum 1
    const float* fours = nullptr;    // each weight four times over, as a pixel's channels take it
};

// Room for taps made per pixel.
struct TTapScratch {
    float weights[kMaxAxisTaps];
    float fours[4 * kMaxAxisTaps];
};

// Weights of a kernel stretched by scale (1: its own) along an axis: for each phase, the taps'
// weights normalised to sum 1.
class TSeparableWeights {
public:
    explicit TSeparableWeights(const TFilterKernel& kernel, double scale = 1);
    // The taps of sample coordinate s. Taps whose weight is 0 at that phase are left out, but for
    // one that keeps the count even.
    IMGRECTIFY_INLINE TTaps At(double s) const {
        const double base = std::floor(s);
        auto phase = static_cast<int>((s - base) * kPhases + 0.5);
        auto whole = static_cast<int32_t>(base);
        if (phase == kPhases) phase = 0, ++whole;
        return AtPhase(whole, phase);
    }
    // The same for a sample coordinate of whole part whole and fraction phase / kPhases.
    IMGRECTIFY_INLINE TTaps AtPhase(int32_t whole, int phase) const { return View().AtPhase(whole, phase); }

    struct TPhase {
        int32_t offset = 0;  // the first tap, from the whole part of the sample coordinate
        int count = 0;
    };
    // The tables' addresses, for a caller that looks up many taps in turn: held in its own
    // variables, they are not read again through the tables for each.
    struct TView {
        int taps;
        const TPhase* phases;
        const float* weights;
        const float* fours;
        IMGRECTIFY_INLINE TTaps AtPhase(int32_t whole, int phase) const {
            const TPhase& at = phases[phase];
            const size_t start = static_cast<size_t>(phase * taps);
            return {whole + at.offset, at.count, weights + start, fours + 4 * start};
        }
    };
    IMGRECTIFY_INLINE TView View() const { return {taps_, phases_.data(), weights_.data(), fours_.data()}; }

private:
    int taps_;
    std::vector<float> weights_;  // taps_ per phase, from the phase's first tap on
    std::vector<float> fours_;    // the same, each four times
    std::vector<TPhase> phases_;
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
    // weights (kMaxAxisTaps entries), normalised to sum 1 in whole steps and padded with zeros to an even
    // count; returns the count, the first tap in first.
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
        if (count % 2 != 0) weights[count] = 0;
        return count + count % 2;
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
        for (int k = 0; k < taps.count; ++k)
            for (int c = 0; c < 4; ++c) scratch.fours[4 * k + c] = scratch.weights[k];
        taps.weights = scratch.weights;
        taps.fours = scratch.fours;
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

}  // namespace imgrectify
