// Times page detection on a 12-megapixel photo of a page on a busy desk (4000 x 3000, uneven
// light, shadow, blur, grain, JPEG) on one core, and one corner snap on the same photo.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "PageScene.h"
#include "detect/DetectPage.h"
#include "detect/SnapCorner.h"

namespace imgrectify::bench {
namespace {

const testing::TPageScene& Scene() {
    static const testing::TPageScene scene = testing::MakePageScene({.width = 4000, .height = 3000, .seed = 3});
    return scene;
}

void BM_DetectPage(benchmark::State& state) {
    cv::setNumThreads(1);
    const testing::TPageScene& scene = Scene();
    double jaccard = 0;
    for (auto _ : state) {
        const auto outline = DetectPage(scene.picture);
        benchmark::DoNotOptimize(outline);
        jaccard = outline ? testing::Jaccard(outline->corners, scene.corners) : 0;
    }
    state.counters["jaccard"] = jaccard;
}

// A corner dropped 8 screen pixels off at a zoom of one quarter: 12 screen pixels of reach.
void BM_SnapCorner(benchmark::State& state) {
    cv::setNumThreads(1);
    const testing::TPageScene& scene = Scene();
    const TPagePoint dropped = {scene.corners[0].X + 24, scene.corners[0].Y + 20};
    for (auto _ : state) benchmark::DoNotOptimize(SnapCorner(scene.picture, dropped, 48));
}

BENCHMARK(BM_DetectPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SnapCorner)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace imgrectify::bench

BENCHMARK_MAIN();
