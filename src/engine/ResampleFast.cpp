#include "engine/ResampleFast.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/CertifiedMapping.h"
#include "engine/DirectPixels.h"
#include "engine/ParallelRows.h"
#include "engine/RowSampler.h"
#include "ork/MathError.h"
#include "picture/Bitmap.h"

namespace imgrectify {

namespace {

// Output rows are worked in bands of this many rows, column chunk by column chunk: the source
// positions of one chunk of a band form a compact patch of the source, which the caches and the
// hardware prefetchers serve far better than the long diagonal strip one whole row crosses.
constexpr int32_t kBandRows = 16;

// Output pixel (i, j) the careful way: the reference evaluation of its position (which raises
// the reference's error) and the sampler's checked reads.
template <class Sampler>
void ResamplePixelReference(const Sampler& sampler, const TMapping& mapping, int32_t i, int32_t j, uint8_t* out) {
    StoreRowColor(out, SampleRowColor(sampler, MapPixelExact(mapping, i, j)));
}

template <class Sampler>
void ResampleColumnsReference(const Sampler& sampler, const TMapping& mapping, int32_t j, int32_t first,
                              int32_t end, uint8_t* outRow) {
    for (int32_t i = first; i < end; ++i)
        ResamplePixelReference(sampler, mapping, i, j, outRow + 3 * static_cast<size_t>(i));
}

// A kernel resamples one chunk of one row in two steps: Prepare finds the source positions (it
// never raises), Emit samples and writes the pixels (it raises where the reference does). The band
// prepares the next row's chunk before it emits the current one, so that a kernel can ask for the
// next source bytes while the current ones are worked on.

// Any source format, through its sampler at the certified positions.
template <class Sampler>
class TSamplerKernel {
public:
    struct TPrepared {
        bool certified = false;
        TChunkPositions positions;
    };

    TSamplerKernel(const Sampler& sampler, const TMapping& mapping) : sampler_(sampler), mapping_(mapping) {}

    void Prepare(const TRowMapping& row, int32_t first, int count, TPrepared& prepared) const {
        prepared.certified = row.usable && MapChunk(row, first, count, prepared.positions);
    }

    void Emit(const TPrepared& prepared, int32_t j, int32_t first, int count, int32_t /*width*/,
              uint8_t* outRow) const {
        if (!prepared.certified)
            return ResampleColumnsReference(sampler_, mapping_, j, first, first + count, outRow);
        const TChunkPositions& p = prepared.positions;
        uint8_t* out = outRow + 3 * static_cast<size_t>(first);
        for (int k = 0; k < count; ++k, out += 3) {
            if (p.certain[k])
                StoreRowColor(out, SampleRowColor(sampler_, {p.xr[k], p.xt[k], p.yr[k], p.yt[k]}));
            else
                ResamplePixelReference(sampler_, mapping_, first + k, j, out);
        }
    }

private:
    const Sampler& sampler_;
    const TMapping& mapping_;
};

// pf24bit, pf32bit and pfDevice sources with pixels, read by byte offset.
class TDirectKernel {
public:
    struct TPrepared {
        bool certified = false;
        int careful = 0;
        TChunkPositions positions;
        TChunkAddresses addresses;
    };

    TDirectKernel(const TBitmap& source, const TMapping& mapping)
        : sampler_(source), layout_(DirectLayoutOf(source)), pixels_(source.ConstBits()), mapping_(mapping) {}

    // Also asks the cache for the chunk's source bytes: one output row's positions run diagonally
    // through the source, a pattern the hardware prefetchers do not foresee. Every fourth pixel
    // suffices, since a cache line holds more than four consecutive samples of a source row.
    void Prepare(const TRowMapping& row, int32_t first, int count, TPrepared& prepared) const {
        prepared.certified = row.usable && MapChunk(row, first, count, prepared.positions);
        if (!prepared.certified) return;
        prepared.careful = LocateChunk(layout_, pixels_, prepared.positions, count, prepared.addresses);
        for (int k = 0; k < count; k += 4) {
            __builtin_prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(prepared.addresses.first[k])));
            __builtin_prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(prepared.addresses.second[k])));
        }
    }

    void Emit(const TPrepared& prepared, int32_t j, int32_t first, int count, int32_t width,
              uint8_t* outRow) const {
        if (!prepared.certified)
            return ResampleColumnsReference(sampler_, mapping_, j, first, first + count, outRow);
        const TChunkAddresses& a = prepared.addresses;
        // All but the row's last pixel are stored as four bytes; the fourth, zero, lands on the
        // next pixel of the row, which is stored after it.
        const int wide = first + count == width ? count - 1 : count;
        uint8_t* out = outRow + 3 * static_cast<size_t>(first);
        if (prepared.careful == 0) {
            for (int k = 0; k < wide; ++k, out += 3) {
                const uint32_t c = DirectColor(a, k);
                std::memcpy(out, &c, 4);
            }
        } else {
            for (int k = 0; k < wide; ++k, out += 3) {
                if (a.fast[k]) {
                    const uint32_t c = DirectColor(a, k);
                    std::memcpy(out, &c, 4);
                } else {
                    ResamplePixelReference(sampler_, mapping_, first + k, j, out);
                }
            }
        }
        if (wide < count) {
            if (a.fast[wide]) StoreRowColor(out, DirectColor(a, wide));
            else ResamplePixelReference(sampler_, mapping_, first + wide, j, out);
        }
    }

private:
    TDirectSampler sampler_;
    TDirectLayout layout_;
    const uint8_t* pixels_;
    const TMapping& mapping_;
};

// Asks the cache for output bytes about to be written, so that the writes do not wait for them.
inline void PrefetchForWriting(uint8_t* bytes, size_t count) {
    for (size_t k = 0; k < count; k += 64) __builtin_prefetch(bytes + k, 1);
    __builtin_prefetch(bytes + count - 1, 1);
}

template <class Kernel>
class TBandResampler {
public:
    TBandResampler(const Kernel& kernel, const TMapping& mapping, TBitmap& output)
        : kernel_(kernel),
          mapping_(mapping),
          width_(output.Width()),
          bits_(output.Bits()),
          stride_(output.Stride()) {}

    // Rows first..end-1, chunk-major. Should a pixel fail, the band is cleared and done again
    // row-major, which stops at the first failing pixel in row order and leaves the band as the
    // reference would.
    void Band(int32_t first, int32_t end) const {
        TBandRows rows{first, end, {}};
        for (int32_t j = first; j < end; ++j) rows.At(j) = PrepareRowMapping(mapping_, j, width_);
        try {
            ChunkMajor(rows);
        } catch (const EMathError&) {
            for (int32_t j = first; j < end; ++j) ClearRow(j);
            RowMajor(rows);
        }
    }

    void ClearRow(int32_t j) const { std::memset(Row(j), 0, 3 * static_cast<size_t>(width_)); }

private:
    struct TBandRows {
        int32_t first;
        int32_t end;
        std::array<TRowMapping, kBandRows> mappings;
        TRowMapping& At(int32_t j) { return mappings[static_cast<size_t>(j - first)]; }
        const TRowMapping& At(int32_t j) const { return mappings[static_cast<size_t>(j - first)]; }
    };

    uint8_t* Row(int32_t j) const { return bits_ + stride_ * static_cast<size_t>(j); }
    int Columns(int32_t column) const { return static_cast<int>(std::min<int32_t>(kChunkColumns, width_ - column)); }

    // Each chunk of columns down the band; the next row's chunk is prepared, and its output bytes
    // fetched, while the current one is emitted.
    void ChunkMajor(const TBandRows& rows) const {
        typename Kernel::TPrepared prepared[2];
        for (int32_t column = 0; column < width_; column += kChunkColumns) {
            const int count = Columns(column);
            kernel_.Prepare(rows.At(rows.first), column, count, prepared[0]);
            for (int32_t j = rows.first; j < rows.end; ++j) {
                const auto& current = prepared[(j - rows.first) % 2];
                if (j + 1 < rows.end) {
                    kernel_.Prepare(rows.At(j + 1), column, count, prepared[(j + 1 - rows.first) % 2]);
                    PrefetchForWriting(Row(j + 1) + 3 * static_cast<size_t>(column), 3 * static_cast<size_t>(count));
                }
                kernel_.Emit(current, j, column, count, width_, Row(j));
            }
        }
    }

    void RowMajor(const TBandRows& rows) const {
        typename Kernel::TPrepared prepared;
        for (int32_t j = rows.first; j < rows.end; ++j) {
            for (int32_t column = 0; column < width_; column += kChunkColumns) {
                kernel_.Prepare(rows.At(j), column, Columns(column), prepared);
                kernel_.Emit(prepared, j, column, Columns(column), width_, Row(j));
            }
        }
    }

    const Kernel& kernel_;
    const TMapping& mapping_;
    int32_t width_;
    uint8_t* bits_;
    size_t stride_;
};

template <class Kernel>
void ResampleWith(const Kernel& kernel, const TMapping& mapping, TBitmap& output, int threadCount) {
    const TBandResampler<Kernel> resampler(kernel, mapping, output);
    ForEachBand(
        output.Height(), kBandRows, RowThreadCount(threadCount, output.Width(), output.Height()),
        [&](int32_t first, int32_t end) { resampler.Band(first, end); },
        [&](int32_t j) { resampler.ClearRow(j); });
}

template <class Sampler>
void ResampleBySampler(const Sampler& sampler, const TMapping& mapping, TBitmap& output, int threadCount) {
    ResampleWith(TSamplerKernel<Sampler>(sampler, mapping), mapping, output, threadCount);
}

}  // namespace

void ResamplePicture(const TBitmap& source, const TMapping& mapping, TBitmap& output, int threadCount) {
    if (output.Width() == 0 || output.Height() == 0) return;
    // An empty source has no bytes to load: every read is white, through the checked sampler.
    if (source.Empty()) return ResampleBySampler(TDirectSampler(source), mapping, output, threadCount);
    switch (source.PixelFormat()) {
        case TPixelFormat::pf24bit:
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice: return ResampleWith(TDirectKernel(source, mapping), mapping, output, threadCount);
        case TPixelFormat::pf1bit: return ResampleBySampler(TPaletteSampler<1>(source), mapping, output, threadCount);
        case TPixelFormat::pf4bit: return ResampleBySampler(TPaletteSampler<4>(source), mapping, output, threadCount);
        case TPixelFormat::pf8bit: return ResampleBySampler(TPaletteSampler<8>(source), mapping, output, threadCount);
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit: return ResampleBySampler(TSampler16(source), mapping, output, threadCount);
    }
}

}  // namespace imgrectify
