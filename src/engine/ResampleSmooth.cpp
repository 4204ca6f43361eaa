#include "engine/ResampleSmooth.h"

#include <type_traits>

#include "engine/ParallelRows.h"
#include "engine/SmoothDirectRows.h"
#include "engine/SmoothSampling.h"
#include "engine/SourceReaders.h"
#include "picture/Bitmap.h"

namespace imgrectify {

namespace {

using namespace smooth;

template <class Reader>
void ReaderRow(const TReaderSampler<Reader>& sampler, const THomography& m, int32_t j, int32_t width, uint8_t* out) {
    const double v = j + 0.5;
    for (int32_t i = 0; i < width; ++i, out += 3) {
        TFootprint f;
        StoreChannels(out, FootprintAt(m, i + 0.5, v, f) ? sampler.Sample(f) : kWhiteChannels);
    }
}

constexpr int32_t kBandRows = 16;

template <class RowFunction>
void ForEachRow(TBitmap& output, int threadCount, const RowFunction& row) {
    const int32_t width = output.Width();
    uint8_t* bits = output.Bits();
    const size_t stride = output.Stride();
    ForEachBand(
        output.Height(), kBandRows, RowThreadCount(threadCount, width, output.Height()),
        [&](int32_t first, int32_t end) {
            for (int32_t j = first; j < end; ++j) row(j, width, bits + stride * static_cast<size_t>(j));
        },
        [](int32_t) {});
}

}  // namespace

void ResampleSmooth(const TBitmap& source, const THomography& toSource, const TFilterKernel& kernel,
                    TBitmap& output, int threadCount) {
    if (output.Width() == 0 || output.Height() == 0) return;
    const TSmoothPlan plan(toSource, kernel);
    WithSourceReader(source, [&](const auto& reader) {
        using TReader = std::decay_t<decltype(reader)>;
        const TReaderSampler<TReader> sampler(reader, plan);
        if constexpr (std::is_same_v<TReader, TDirectReader>) {
            if (!source.Empty()) {
                TDirectRows rows;
                rows.bits = source.ConstBits();
                rows.stride = source.Stride();
                rows.byteCount = source.Stride() * static_cast<size_t>(source.Height());
                rows.width = source.Width();
                rows.height = source.Height();
                rows.bytesPerPixel = BitsPerPixel(source.PixelFormat()) / 8;
                rows.plan = &plan;
                rows.border = &sampler;
                ForEachRow(output, threadCount,
                           [&](int32_t j, int32_t width, uint8_t* out) { DirectRow(rows, j, width, out); });
                return;
            }
        }
        ForEachRow(output, threadCount, [&](int32_t j, int32_t width, uint8_t* out) {
            ReaderRow(sampler, plan.m, j, width, out);
        });
    });
}

}  // namespace imgrectify
