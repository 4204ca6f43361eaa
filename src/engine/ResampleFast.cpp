#include "engine/ResampleFast.h"

#include <algorithm>
#include <cstring>

#include "engine/CertifiedMapping.h"
#include "engine/ParallelRows.h"
#include "engine/RowSampler.h"
#include "picture/Bitmap.h"

namespace imgrectify {

namespace {

// Pixels between a prefetch and the read it prepares.
constexpr int kPrefetchDistance = 24;

// Row j with the reference evaluation of every pixel.
template <class Sampler>
void ResampleRowReference(const Sampler& sampler, const TMapping& mapping, int32_t j, int32_t width,
                          uint8_t* outRow) {
    for (int32_t i = 0; i < width; ++i)
        StoreRowColor(outRow + 3 * static_cast<size_t>(i), SampleRowColor(sampler, MapPixelExact(mapping, i, j)));
}

template <class Sampler>
void ResampleRowCertified(const Sampler& sampler, const TMapping& mapping, int32_t j, int32_t width,
                          uint8_t* outRow) {
    const TRowMapping row = PrepareRowMapping(mapping, j, width);
    if (!row.usable) {
        ResampleRowReference(sampler, mapping, j, width, outRow);
        return;
    }
    TChunkPositions chunk;
    for (int32_t first = 0; first < width; first += kChunkColumns) {
        const int count = static_cast<int>(std::min<int32_t>(kChunkColumns, width - first));
        MapChunk(row, first, count, chunk);
        uint8_t* out = outRow + 3 * static_cast<size_t>(first);
        for (int k = 0; k < count; ++k, out += 3) {
            if (const int ahead = k + kPrefetchDistance; ahead < count) {
                sampler.Prefetch(chunk.xr[ahead], chunk.yr[ahead]);
                sampler.Prefetch(chunk.xt[ahead], chunk.yt[ahead]);
            }
            const TSourcePosition p = chunk.certain[k]
                                          ? TSourcePosition{chunk.xr[k], chunk.xt[k], chunk.yr[k], chunk.yt[k]}
                                          : MapPixelExact(mapping, first + k, j);
            StoreRowColor(out, SampleRowColor(sampler, p));
        }
    }
}

template <class Sampler>
void ResampleWith(const Sampler& sampler, const TMapping& mapping, TBitmap& output, int threadCount) {
    const int32_t width = output.Width();
    const int32_t height = output.Height();
    uint8_t* bits = output.Bits();
    const size_t stride = output.Stride();
    const auto rowStart = [bits, stride](int32_t j) { return bits + stride * static_cast<size_t>(j); };
    ForEachRow(
        height, RowThreadCount(threadCount, width, height),
        [&](int32_t j) { ResampleRowCertified(sampler, mapping, j, width, rowStart(j)); },
        [&](int32_t j) { std::memset(rowStart(j), 0, 3 * static_cast<size_t>(width)); });
}

}  // namespace

void ResamplePicture(const TBitmap& source, const TMapping& mapping, TBitmap& output, int threadCount) {
    if (output.Width() == 0 || output.Height() == 0) return;
    switch (source.PixelFormat()) {
        case TPixelFormat::pf24bit: return ResampleWith(TSampler24(source), mapping, output, threadCount);
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice: return ResampleWith(TSampler32(source), mapping, output, threadCount);
        case TPixelFormat::pf1bit: return ResampleWith(TPaletteSampler<1>(source), mapping, output, threadCount);
        case TPixelFormat::pf4bit: return ResampleWith(TPaletteSampler<4>(source), mapping, output, threadCount);
        case TPixelFormat::pf8bit: return ResampleWith(TPaletteSampler<8>(source), mapping, output, threadCount);
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit: return ResampleWith(TSampler16(source), mapping, output, threadCount);
    }
}

}  // namespace imgrectify
