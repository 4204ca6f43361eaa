#pragma once
// What both ways of the smooth filters share: colours as vectors of floats, the plan of one
// straightening (mapping and weights), and sampling through the source readers, which give white
// outside the picture: the way for every pixel format and for footprints crossing the border.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/FilterKernel.h"
#include "engine/Homography.h"
#include "engine/SmoothFootprint.h"
#include "engine/SmoothPyramid.h"
#include "engine/SmoothWeights.h"
#include "engine/SourceReaders.h"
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

// What every way of sampling a pixel shares: the mapping, the kernel's weights and the pyramid
// with the rule that picks its level.
struct TSmoothPlan {
    TSmoothPlan(const THomography& mapping, const TFilterKernel& kernel, TPyramid levels)
        : m(mapping), weights(SharedAxisWeights(kernel)), radius(kernel.radius), pyramid(std::move(levels)),
          rule(radius, pyramid.Top()) {}
    THomography m;
    const TAxisWeights& weights;
    double radius;
    TPyramid pyramid;
    TLevelRule rule;
};

// Where footprint f is summed.
IMGRECTIFY_INLINE TLevelChoice LevelOf(const TLevelRule& rule, const TFootprint& f) {
    double scaleX, scaleY;
    AxisScales(f.P(), f.Q(), f.R(), scaleX, scaleY);
    return rule.Choose(scaleX, scaleY);
}

// Samples through a reader, which gives white outside the source: every pixel format, and the
// footprints that cross the source's border. Levels above the source are read directly.
template <class Reader>
class TReaderSampler {
public:
    TReaderSampler(const Reader& reader, const TSmoothPlan& plan) : reader_(reader), plan_(plan) {
        for (int k = 1; k <= plan.pyramid.Top(); ++k) levels_.emplace_back(plan.pyramid.Level(k));
    }

    // The colour of footprint f; adds the taps it took to taps.
    TFloat4 Sample(const TFootprint& f, uint64_t& taps) const { return SampleOn(LevelOf(plan_.rule, f), f, taps); }

    // The same on the level chosen.
    TFloat4 SampleOn(const TLevelChoice& choice, const TFootprint& f, uint64_t& taps) const {
        const double step = LevelStep(choice.level);
        TTapScratch scratchX, scratchY;
        const TTaps tx = plan_.weights.Along(choice.scaleX, f.x * step - 0.5, scratchX);
        const TTaps ty = plan_.weights.Along(choice.scaleY, f.y * step - 0.5, scratchY);
        taps += static_cast<uint64_t>(tx.count) * static_cast<uint64_t>(ty.count);
        if (choice.level == 0) return Separable(reader_, tx, ty);
        return Separable(levels_[static_cast<size_t>(choice.level - 1)], tx, ty);
    }

private:
    template <class AnyReader>
    static TFloat4 Separable(const AnyReader& reader, const TTaps& x, const TTaps& y) {
        TFloat4 sum{};
        for (int r = 0; r < y.count; ++r) {
            TFloat4 line{};
            for (int k = 0; k < x.count; ++k) line += Channels(reader.Read(x.first + k, y.first + r)) * x.weights[k];
            sum += line * y.weights[r];
        }
        return sum;
    }

    const Reader& reader_;
    const TSmoothPlan& plan_;
    std::vector<TDirectReader> levels_;
};

}  // namespace imgrectify::smooth
