#include "engine/PaperSizes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace imgrectify {

namespace {

constexpr std::array<TPaperSize, 6> kPapers{{
    {"ISO A", std::numbers::sqrt2},
    {"US Letter", 11 / 8.5},
    {"ID-1", 85.6 / 54},
    {"square", 1},
    {"4:3", 4.0 / 3},
    {"16:9", 16.0 / 9},
}};

}  // namespace

std::optional<TSnappedPaper> NearestPaper(double ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio)) return std::nullopt;
    std::optional<TSnappedPaper> best;
    double bestDistance = kPaperTolerance;
    for (const TPaperSize& paper : kPapers) {
        for (double candidate : {paper.longToShort, 1 / paper.longToShort}) {
            const double distance = std::abs(ratio / candidate - 1);
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = TSnappedPaper{&paper, candidate};
            }
        }
    }
    return best;
}

}  // namespace imgrectify
