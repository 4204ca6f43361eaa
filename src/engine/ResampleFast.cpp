#include "engine/ResampleFast.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "engine/CertifiedMapping.h"
#include "engine/DirectPixels.h"
#include "engine/ParallelRows.h"
#include "engine/SourceReaders.h"
#include "ork/MathError.h"
#include "picture/Bitmap.h"

namespace imgrectify {

namespace {

// Output rows are worked in bands of this many rows, column chunk by column chunk: the source
// positions of one chunk of a band form a compact patch of the source, which the caches and the
// hardware prefetchers serve far better than the long diagonal strip one whole row crosses.
constexpr int32_t kBandRows = 16;

// The exact rule: the pixel at the rounded position averaged with the pixel at the truncated
// position. Where rounding and truncation agree on both axes the two are one pixel.
template <class Reader>
TColor SampleExact(const Reader& reader, const TSourcePosition& p) {
    return AverageChannels(reader.Read(p.xr, p.yr), reader.Read(p.xt, p.yt));
}

// Output pixel (i, j) the careful way: the extended-precision evaluation of its position (which
// raises the arithmetic's errors) and the reader's checked reads.
template <class Reader>
void ResamplePixelCarefully(const Reader& reader, const TMapping& mapping, int32_t i, int32_t j, uint8_t* out) {
    StoreColor(out, SampleExact(reader, MapPixelExact(mapping, i, j)));
}

template <class Reader>
void ResampleColumnsCarefully(const Reader& reader, const TMapping& mapping, int32_t j, int32_t first,
                              int32_t end, uint8_t* outRow) {
    for (int32_t i = first; i < end; ++i)
        ResamplePixelCarefully(reader, mapping, i, j, outRow + 3 * static_cast<size_t>(i));
}

// A kernel resamples one chunk of one row in two steps: Prepare finds the source positions (it
// never raises), Emit samples and writes the pixels (it raises where the reference does). The band
// prepares the next row's chunk before it emits the current one, so that a kernel can ask for the
// next source bytes while the current ones are worked on.

// Any source format, through its reader at the certified positions.
template <class Reader>
class TReaderKernel {
public:
    struct TPrepared {
        bool certified = false;
        TChunkPositions positions;
    };

    TReaderKernel(const Reader& reader, const TMapping& mapping) : reader_(reader), mapping_(mapping) {}

    void Prepare(const TRowMapping& row, int32_t first, int count, TPrepared& prepared) const {
        prepared.certified = row.usable && MapChunk(row, first, count, prepared.positions);
    }

    void Emit(const TPrepared& prepared, int32_t j, int32_t first, int count, uint8_t* outRow) const {
        if (!prepared.certified)
            return ResampleColumnsCarefully(reader_, mapping_, j, first, first + count, outRow);
        const TChunkPositions& p = prepared.positions;
        uint8_t* out = outRow + 3 * static_cast<size_t>(first);
        for (int k = 0; k < count; ++k, out += 3) {
            if (p.certain[k])
                StoreColor(out, SampleExact(reader_, {p.xr[k], p.xt[k], p.yr[k], p.yt[k]}));
            else
                ResamplePixelCarefully(reader_, mapping_, first + k, j, out);
        }
    }

private:
    const Reader& reader_;
    const TMapping& mapping_;
};

// Sources with pixels that start with their blue, green and red bytes, read by byte offset.
class TDirectKernel {
public:
    struct TPrepared {
        bool certified = false;
        // Located straight from the anchors (LocateInsideChunk); otherwise through the positions.
        bool inside = false;
        int careful = 0;
        TChunkAnchors anchors;
        TInsideOffsets offsets;
        TChunkPositions positions;
        TChunkAddresses addresses;
    };

    TDirectKernel(const TBitmap& source, const TMapping& mapping, int32_t outputWidth)
        : reader_(source),
          layout_(DirectLayoutOf(source)),
          pixels_(source.ConstBits()),
          mapping_(mapping),
          outputWidth_(outputWidth),
          locateInside_(CanLocateInside()) {}

    // Also asks the cache for the chunk's source bytes: one output row's positions run diagonally
    // through the source, a pattern the hardware prefetchers do not foresee. Every fourth pixel
    // suffices, since a cache line holds more than four consecutive samples of a source row.
    void Prepare(const TRowMapping& row, int32_t first, int count, TPrepared& prepared) const {
        prepared.certified = row.usable && AnchorChunk(row, first, count, prepared.anchors);
        if (!prepared.certified) return;
        prepared.inside = locateInside_ && LiesInside(layout_, prepared.anchors, count);
        if (prepared.inside) return LocateInsideChunk(layout_, pixels_, prepared.anchors, count, prepared.offsets);
        InterpolateChunk(prepared.anchors, count, prepared.positions);
        prepared.careful = LocateChunk(layout_, pixels_, prepared.positions, count, prepared.addresses);
        for (int k = 0; k < count; k += 4) {
            __builtin_prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(prepared.addresses.first[k])));
            __builtin_prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(prepared.addresses.second[k])));
        }
    }

    void Emit(const TPrepared& prepared, int32_t j, int32_t first, int count, uint8_t* outRow) const {
        if (!prepared.certified)
            return ResampleColumnsCarefully(reader_, mapping_, j, first, first + count, outRow);
        if (prepared.inside) return EmitInside(prepared, j, first, count, outRow);
        const TChunkAddresses& a = prepared.addresses;
        // All but the row's last pixel are stored as four bytes; the fourth, zero, lands on the
        // next pixel of the row, which is stored after it.
        const int wide = first + count == outputWidth_ ? count - 1 : count;
        uint8_t* out = outRow + 3 * static_cast<size_t>(first);
        if (prepared.careful == 0) {
            int k = 0;
            // Whole segments as 24 bytes each, the rest as below.
            if (EmitFastSegments(a, wide / kSegmentColumns, out)) {
                k = wide - wide % kSegmentColumns;
                out += 3 * static_cast<size_t>(k);
            }
            for (; k < wide; ++k, out += 3) {
                const uint32_t c = DirectColor(a, k);
                std::memcpy(out, &c, 4);
            }
        } else {
            for (int k = 0; k < wide; ++k, out += 3) {
                if (a.fast[k]) {
                    const uint32_t c = DirectColor(a, k);
                    std::memcpy(out, &c, 4);
                } else {
                    ResamplePixelCarefully(reader_, mapping_, first + k, j, out);
                }
            }
        }
        if (wide < count) {
            if (a.fast[wide]) {
                const uint32_t c = DirectColor(a, wide);
                std::memcpy(out, &c, 3);
            } else {
                ResamplePixelCarefully(reader_, mapping_, first + wide, j, out);
            }
        }
    }

private:
    // The pixels not certain are written after the others. No pixel of a certified chunk raises
    // (CertifiedMapping.cpp, step 7, holds for each), so a failure's place in row order is kept.
    void EmitInside(const TPrepared& prepared, int32_t j, int32_t first, int count, uint8_t* outRow) const {
        uint8_t* out = outRow + 3 * static_cast<size_t>(first);
        const TInsideOffsets& offsets = prepared.offsets;
        EmitInsideChunk(pixels_, offsets, count, out);
        uint64_t all = ~uint64_t{0};
        for (size_t k = 0; k < sizeof offsets.certain; k += sizeof all) {
            uint64_t word;
            std::memcpy(&word, offsets.certain + k, sizeof word);
            all &= word;
        }
        if (all == ~uint64_t{0}) return;
        for (int k = 0; k < count; ++k)
            if (!(offsets.certain[k / kSegmentColumns] >> (k % kSegmentColumns) & 1))
                ResamplePixelCarefully(reader_, mapping_, first + k, j, out + 3 * static_cast<size_t>(k));
    }

    TDirectReader reader_;
    TDirectLayout layout_;
    const uint8_t* pixels_;
    const TMapping& mapping_;
    int32_t outputWidth_;
    bool locateInside_;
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

    // Each chunk of columns down the band, one row after the other: a chunk of one row is a step.
    // The step kAhead steps on, also across the chunks' boundaries, is prepared (its source bytes
    // asked for) and its output bytes fetched while the current one is emitted (two steps ahead
    // measured no faster).
    void ChunkMajor(const TBandRows& rows) const {
        constexpr int kAhead = 1;
        const int32_t height = rows.end - rows.first;
        const int32_t chunks = (width_ + kChunkColumns - 1) / kChunkColumns;
        const int64_t steps = int64_t{height} * chunks;
        const auto column = [&](int64_t step) { return static_cast<int32_t>(step / height) * kChunkColumns; };
        const auto row = [&](int64_t step) { return rows.first + static_cast<int32_t>(step % height); };
        typename Kernel::TPrepared prepared[kAhead + 1];
        const auto prepare = [&](int64_t step) {
            const int32_t c = column(step), j = row(step);
            kernel_.Prepare(rows.At(j), c, Columns(c), prepared[step % (kAhead + 1)]);
            PrefetchForWriting(Row(j) + 3 * static_cast<size_t>(c), 3 * static_cast<size_t>(Columns(c)));
        };
        for (int64_t step = 0; step < std::min<int64_t>(kAhead, steps); ++step) prepare(step);
        for (int64_t step = 0; step < steps; ++step) {
            if (step + kAhead < steps) prepare(step + kAhead);
            const int32_t c = column(step), j = row(step);
            kernel_.Emit(prepared[step % (kAhead + 1)], j, c, Columns(c), Row(j));
        }
    }

    void RowMajor(const TBandRows& rows) const {
        typename Kernel::TPrepared prepared;
        for (int32_t j = rows.first; j < rows.end; ++j) {
            for (int32_t column = 0; column < width_; column += kChunkColumns) {
                kernel_.Prepare(rows.At(j), column, Columns(column), prepared);
                kernel_.Emit(prepared, j, column, Columns(column), Row(j));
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

}  // namespace

void ResamplePicture(const TBitmap& source, const TMapping& mapping, TBitmap& output, int threadCount) {
    if (output.Width() == 0 || output.Height() == 0) return;
    // An empty source has no bytes to load: every read is white, through the checked reader.
    if (!source.Empty() && HoldsBlueGreenRedBytes(source))
        return ResampleWith(TDirectKernel(source, mapping, output.Width()), mapping, output, threadCount);
    WithSourceReader(source, [&](const auto& reader) {
        using TReader = std::decay_t<decltype(reader)>;
        ResampleWith(TReaderKernel<TReader>(reader, mapping), mapping, output, threadCount);
    });
}

}  // namespace imgrectify
