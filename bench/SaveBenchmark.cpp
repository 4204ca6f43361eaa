// Times encoding a 24-megapixel photo (6000 x 4000) as the window's Save does: PNG on one thread
// and on every core (the window's way), JPEG and WebP at quality 90.
#include <benchmark/benchmark.h>

#include "SyntheticPhoto.h"
#include "picture/Codecs.h"
#include "picture/PictureMetadata.h"

namespace imgrectify::bench {
namespace {

const TBitmap& Photo() {
    static const TBitmap photo = SyntheticPhoto(6000, 4000);
    return photo;
}

void Encode(benchmark::State& state, std::vector<uint8_t> (*encode)(const TBitmap&)) {
    size_t bytes = 0;
    for (auto _ : state) bytes = encode(Photo()).size();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SavePngOneThread(benchmark::State& state) { Encode(state, WritePng); }
void BM_SavePngEveryCore(benchmark::State& state) {
    Encode(state, [](const TBitmap& picture) { return WritePngThreaded(picture, {}, 0); });
}
void BM_SaveJpeg(benchmark::State& state) { Encode(state, WriteJpeg); }
void BM_SaveWebp(benchmark::State& state) { Encode(state, WriteWebp); }

BENCHMARK(BM_SavePngOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SavePngEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveWebp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace imgrectify::bench

BENCHMARK_MAIN();
