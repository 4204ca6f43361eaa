#include "engine/SmoothWeights.h"

#include <cmath>

namespace imgrectify {

TSeparableWeights::TSeparableWeights(const TFilterKernel& kernel, double scale)
    : taps_(2 * static_cast<int>(std::ceil(kernel.radius * scale))),
      weights_(static_cast<size_t>(kPhases * taps_ + kWeightsReadPast)) {
    std::vector<double> values(static_cast<size_t>(taps_));
    for (int phase = 0; phase < kPhases; ++phase) {
        // Tap k sits at k - (taps_ / 2 - 1) from the whole part of the sample coordinate.
        double sum = 0;
        for (int k = 0; k < taps_; ++k) {
            const double distance = std::abs(static_cast<double>(phase) / kPhases + (taps_ / 2 - 1) - k) / scale;
            values[static_cast<size_t>(k)] = distance < kernel.radius ? kernel.weight(distance) : 0.0;
            sum += values[static_cast<size_t>(k)];
        }
        float* w = &weights_[static_cast<size_t>(phase * taps_)];
        for (int k = 0; k < taps_; ++k) w[k] = static_cast<float>(values[static_cast<size_t>(k)] / sum);
        NormaliseInSteps(w, taps_);
    }
}

TKernelTable::TKernelTable(const TFilterKernel& kernel)
    : radius_(kernel.radius), values_(static_cast<size_t>(std::ceil(kernel.radius * kKernelSteps)) + 2) {
    for (size_t k = 0; k < values_.size(); ++k) {
        const double x = static_cast<double>(k) / kKernelSteps;
        values_[k] = x < radius_ ? static_cast<float>(kernel.weight(x)) : 0.0f;
    }
}

const TSeparableWeights& TAxisWeights::Make(int step) const {
    const std::lock_guard<std::mutex> lock(making_);
    auto& table = tables_[static_cast<size_t>(step)];
    if (!table) {
        table = std::make_unique<TSeparableWeights>(kernel_, 1 + static_cast<double>(step) / kScaleSteps);
        made_[static_cast<size_t>(step)].store(table.get(), std::memory_order_release);
    }
    return *table;
}

const TAxisWeights& SharedAxisWeights(const TFilterKernel& kernel) {
    struct TShared {
        TFilterKernel kernel;
        std::unique_ptr<TAxisWeights> weights;
    };
    static std::mutex guard;
    static std::vector<TShared> shared;
    const std::lock_guard<std::mutex> lock(guard);
    for (const TShared& entry : shared)
        if (entry.kernel.radius == kernel.radius && entry.kernel.weight == kernel.weight) return *entry.weights;
    shared.push_back({kernel, std::make_unique<TAxisWeights>(kernel)});
    return *shared.back().weights;
}

}  // namespace imgrectify
