#include "engine/SmoothDirectRows.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/InstructionSet.h"

namespace imgrectify::smooth {

namespace {

using TFloat8 = float __attribute__((vector_size(32)));
using TInts8 = int32_t __attribute__((vector_size(32)));
using TBytes8 = uint8_t __attribute__((vector_size(8)));
using TBytes32 = uint8_t __attribute__((vector_size(32)));

// Pixels as floats, two to a vector: blue, green, red and a fourth value of 0, of the first pixel,
// then of the second; pixels 0 and 1 (Pair 0) or 2 and 3 (Pair 1) of 16 bytes held twice
// (Load16Twice), each byte moved into the low byte of a 32-bit lane whose upper bytes the same
// byte shuffle clears. The shuffle stays within 128-bit halves, which every vector unit with
// fused multiply-adds does in one step; it is written out because the compiler, given the zeros
// as a second vector, shuffles them in with two more instructions per pair.
template <int BytesPerPixel, int Pair>
struct TPairMask {
    static constexpr int8_t Z = -128;  // a byte the shuffle clears
    static constexpr int8_t P = 2 * Pair * BytesPerPixel, Q = P + BytesPerPixel;
    alignas(32) static constexpr int8_t bytes[32] = {P, Z, Z, Z, P + 1, Z, Z, Z, P + 2, Z, Z, Z, Z, Z, Z, Z,
                                                     Q, Z, Z, Z, Q + 1, Z, Z, Z, Q + 2, Z, Z, Z, Z, Z, Z, Z};
};

template <int BytesPerPixel, int Pair>
IMGRECTIFY_INLINE TFloat8 AsFloats(const TBytes32& twice) {
    TBytes32 mask, spread;
    std::memcpy(&mask, TPairMask<BytesPerPixel, Pair>::bytes, sizeof mask);
#if defined(__x86_64__)
    asm("vpshufb %2, %1, %0" : "=x"(spread) : "x"(twice), "x"(mask));
#else
    constexpr int P = 2 * Pair * BytesPerPixel, Q = 16 + P + BytesPerPixel, Z = 32;
    spread = __builtin_shufflevector(twice, TBytes32{}, P, Z, Z, Z, P + 1, Z, Z, Z, P + 2, Z, Z, Z, Z, Z, Z, Z, Q, Z, Z,
                                     Z, Q + 1, Z, Z, Z, Q + 2, Z, Z, Z, Z, Z, Z, Z);
#endif
    TInts8 ints;
    std::memcpy(&ints, &spread, sizeof ints);
    return __builtin_convertvector(ints, TFloat8);
}

// The same for the two pixels from p on, without byte shuffles, which the portable kernel's vector
// unit lacks (every level with fused multiply-adds has them): each pixel's four bytes widened in
// place, the fourth (the next pixel's first, or a 32-bit pixel's last) standing for the value
// that is not colour.
template <int BytesPerPixel>
IMGRECTIFY_INLINE TFloat8 PairAsFloats(const uint8_t* p) {
    TBytes4 first, second;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&second, p + BytesPerPixel, sizeof second);
    const TFloat4 a = __builtin_convertvector(__builtin_convertvector(first, TInts4), TFloat4);
    const TFloat4 b = __builtin_convertvector(__builtin_convertvector(second, TInts4), TFloat4);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}

// One instruction where the kernel has it (a load and a lane copy as the compiler writes it).
IMGRECTIFY_INLINE TBytes32 Load16Twice(const uint8_t* p) {
#if defined(__x86_64__)
    // Read in place: a copy of the 16 bytes goes through the stack first.
    TBytes32 twice;
    asm("vbroadcasti128 %1, %0" : "=x"(twice) : "m"(*reinterpret_cast<const uint8_t(*)[16]>(p)));
    return twice;
#else
    TBytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_shufflevector(bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4,
                                   5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#endif
}

IMGRECTIFY_INLINE TFloat8 LoadFloats(const float* values) {
    TFloat8 v;
    std::memcpy(&v, values, sizeof v);
    return v;
}

// Whether every lane of mask (each 0 or -1) is -1.
IMGRECTIFY_INLINE bool EveryLane(TInts8 mask) {
    uint64_t quarters[4];
    std::memcpy(quarters, &mask, sizeof quarters);
    return (quarters[0] & quarters[1] & quarters[2] & quarters[3]) == ~uint64_t{0};
}

// sum + a * b. Fused (one instruction, one rounding) where the kernel has the instruction, else a
// multiplication and an addition: the same number either way, since every product the sums take
// here is exact in a float (a pixel's 8 bits times a weight of at most 16 significant bits,
// TSeparableWeights), so that every kernel level gives the same bytes.
template <bool Fused>
IMGRECTIFY_INLINE TFloat8 MultiplyAdd(TFloat8 sum, TFloat8 a, TFloat8 bs) {
#if defined(__x86_64__)
    if constexpr (Fused) {
        asm("vfmadd231ps %2, %1, %0" : "+x"(sum) : "x"(a), "x"(bs));
        return sum;
    }
#endif
    return sum + a * bs;
}

// *b eight times, read in place where the kernel broadcasts from memory.
template <bool Fused>
IMGRECTIFY_INLINE TFloat8 Broadcast(const float* b) {
#if defined(__x86_64__)
    if constexpr (Fused) {
        TFloat8 bs;
        asm("vbroadcastss %1, %0" : "=x"(bs) : "m"(*b));
        return bs;
    }
#endif
    return TFloat8{} + *b;
}

// The separable sum of nx x ny taps (nx even) from first, inside the rows, weighted by wx along
// the rows and wy down them (wx read eight at a time: TTaps::weights); Columns and Rows, when not
// 0, are nx and ny known in advance. Columns are summed down first, two at a time.
template <bool Fused, int BytesPerPixel, int Columns = 0, int Rows = 0>
IMGRECTIFY_INLINE TFloat8 DirectSum(const uint8_t* first, size_t stride, int nx, int ny, const float* wx,
                                    const float* wy) {
    if constexpr (Columns != 0) nx = Columns;
    if constexpr (Rows != 0) ny = Rows;
    // Sized to the count when it is known, so that the sums stay in registers.
    TFloat8 columns[Columns != 0 ? Columns / 2 : kMaxAxisTaps / 2];
    for (int k = 0; k < nx / 2; ++k) columns[k] = TFloat8{};
    for (int r = 0; r < ny; ++r, first += stride) {
        const TFloat8 w = Broadcast<Fused>(wy + r);
        int k = 0;
        if constexpr (!Fused) {
            for (; k < nx; k += 2)
                columns[k / 2] = MultiplyAdd<Fused>(columns[k / 2], PairAsFloats<BytesPerPixel>(first + k * BytesPerPixel), w);
        } else {
            for (; k + 4 <= nx; k += 4) {
                const TBytes32 bytes = Load16Twice(first + k * BytesPerPixel);
                columns[k / 2] = MultiplyAdd<Fused>(columns[k / 2], AsFloats<BytesPerPixel, 0>(bytes), w);
                columns[k / 2 + 1] = MultiplyAdd<Fused>(columns[k / 2 + 1], AsFloats<BytesPerPixel, 1>(bytes), w);
            }
            if (k < nx)
                columns[k / 2] = MultiplyAdd<Fused>(
                    columns[k / 2], AsFloats<BytesPerPixel, 0>(Load16Twice(first + k * BytesPerPixel)), w);
        }
    }
    // Each pair's weights spread over its two pixels' channels, from eight read at once.
    TFloat8 sum{};
    for (int k = 0; k < nx; k += 8) {
        const TFloat8 eight = LoadFloats(wx + k);
        sum += columns[k / 2] * __builtin_shufflevector(eight, eight, 0, 0, 0, 0, 1, 1, 1, 1);
        if (k + 2 < nx) sum += columns[k / 2 + 1] * __builtin_shufflevector(eight, eight, 2, 2, 2, 2, 3, 3, 3, 3);
        if (k + 4 < nx) sum += columns[k / 2 + 2] * __builtin_shufflevector(eight, eight, 4, 4, 4, 4, 5, 5, 5, 5);
        if (k + 6 < nx) sum += columns[k / 2 + 3] * __builtin_shufflevector(eight, eight, 6, 6, 6, 6, 7, 7, 7, 7);
    }
    return sum;  // two halves, added when the chunk is stored
}

template <int BytesPerPixel>
IMGRECTIFY_INLINE bool InsideRows(const TRows& rows, int32_t x0, int32_t y0, int nx, int ny) {
    if (x0 < 0 || y0 < 0 || x0 + nx > rows.width || y0 + ny > rows.height) return false;
    if (y0 + ny < rows.height) return true;
    // The 16-byte reads of the last row's last pixels may reach past them.
    const size_t end = rows.stride * static_cast<size_t>(y0 + ny - 1) + static_cast<size_t>(x0 + nx) * BytesPerPixel + 16;
    return end <= rows.byteCount;
}

// DirectSum of Columns columns with the counts of rows the kernels take most unrolled.
template <bool Fused, int BytesPerPixel, int Columns>
IMGRECTIFY_INLINE TFloat8 SumDown(const uint8_t* first, size_t stride, const TTaps& x, const TTaps& y) {
    switch (y.count) {
        case 2: return DirectSum<Fused, BytesPerPixel, Columns, 2>(first, stride, x.count, y.count, x.weights, y.weights);
        case 4: return DirectSum<Fused, BytesPerPixel, Columns, 4>(first, stride, x.count, y.count, x.weights, y.weights);
        case 6: return DirectSum<Fused, BytesPerPixel, Columns, 6>(first, stride, x.count, y.count, x.weights, y.weights);
        default: return DirectSum<Fused, BytesPerPixel, Columns>(first, stride, x.count, y.count, x.weights, y.weights);
    }
}

// The separable sum of taps x by taps y, when they lie inside the rows.
template <bool Fused, int BytesPerPixel>
IMGRECTIFY_INLINE bool SeparableSum(const TRows& rows, const TTaps& x, const TTaps& y, TFloat8& sum, uint64_t& taps) {
    if (!InsideRows<BytesPerPixel>(rows, x.first, y.first, x.count, y.count)) return false;
    taps += static_cast<uint64_t>(x.count) * static_cast<uint64_t>(y.count);
    const uint8_t* first = rows.bits + rows.stride * static_cast<size_t>(y.first) + x.first * BytesPerPixel;
    switch (x.count) {
        case 2: sum = SumDown<Fused, BytesPerPixel, 2>(first, rows.stride, x, y); break;
        case 4: sum = SumDown<Fused, BytesPerPixel, 4>(first, rows.stride, x, y); break;
        case 6: sum = SumDown<Fused, BytesPerPixel, 6>(first, rows.stride, x, y); break;
        case 8: sum = SumDown<Fused, BytesPerPixel, 8>(first, rows.stride, x, y); break;
        default: sum = DirectSum<Fused, BytesPerPixel>(first, rows.stride, x.count, y.count, x.weights, y.weights); break;
    }
    return true;
}

// The same for the footprint at source point (x, y) on the level chosen.
template <bool Fused, int BytesPerPixel>
IMGRECTIFY_INLINE bool LevelSum(const TRows& rows, const TAxisWeights& weights, const TLevelChoice& choice, double x,
                                double y, TFloat8& sum, uint64_t& taps) {
    const double step = LevelStep(choice.level);
    TTapScratch scratchX, scratchY;
    return SeparableSum<Fused, BytesPerPixel>(rows, weights.Along(choice.scaleX, x * step - 0.5, scratchX),
                                       weights.Along(choice.scaleY, y * step - 0.5, scratchY), sum, taps);
}

constexpr int kChunk = 8;

// Where eight neighbouring result pixels sample, computed together: their source points, whether
// each lies in the mapping's domain (FootprintAt), and the stretch of the separable footprint
// along each source axis on the source (1 for the kernel's own scale).
struct TChunkPoints {
    double x[kChunk], y[kChunk], w[kChunk];
    float scaleX[kChunk], scaleY[kChunk];
    // Where quick is not 0, the footprint is summed on the source if the stretches of these
    // steps fit there (TLevelRule::FitsOnALevel): the level rule's choice made for the whole chunk.
    int32_t quick[kChunk], stepX[kChunk], stepY[kChunk];
    // Every lane is inside and quick, with the same steps.
    bool alike;
    // The whole parts and phases (TSeparableWeights::AtPhase) of the sample coordinates.
    int32_t wholeX[kChunk], wholeY[kChunk], phaseX[kChunk], phaseY[kChunk];
    // Not 0 where the lane is in the mapping's domain (as FootprintAt decides).
    int32_t inside[kChunk];
};


// Doubles four at a time: the width that every kernel level's vector unit works in one or two
// steps (wider vectors of doubles are taken apart into single numbers on some of them).
using TDoubles4 = double __attribute__((vector_size(32)));
constexpr int kQuarter = 4;

// The whole part and the phase of each sample coordinate, as TSeparableWeights::At finds them.
IMGRECTIFY_INLINE void SplitCoordinates(TDoubles4 s, int32_t* wholes, int32_t* phases) {
    // Points far outside, or beyond the horizon (not numbers), have no taps inside the picture:
    // their parts are never used, but are kept where converting them is defined.
    const TDoubles4 far = TDoubles4{} + 1e9, zero{};
    s = s == s ? s : zero;
    s = s > far ? far : (s < -far ? -far : s);
    TInts4 whole = __builtin_convertvector(s, TInts4);
    const TDoubles4 truncated = __builtin_convertvector(whole, TDoubles4);
    whole += __builtin_convertvector(truncated > s, TInts4);  // -1 where truncation went up
    const TDoubles4 base = __builtin_convertvector(whole, TDoubles4);
    TInts4 phase = __builtin_convertvector((s - base) * kPhases + 0.5, TInts4);
    whole -= phase == kPhases;  // a fraction that rounds up to the next whole number
    phase &= kPhases - 1;
    std::memcpy(wholes, &whole, sizeof whole);
    std::memcpy(phases, &phase, sizeof phase);
}

// ShapeEntry of each lane.
IMGRECTIFY_INLINE TFloat4 ShapeEntries(TDoubles4 entries) {
    const TDoubles4 largest = TDoubles4{} + kLargestSquare;
    entries = entries > largest ? largest : (entries < -largest ? -largest : entries);
    return __builtin_convertvector(entries, TFloat4);
}

// J J^T's entries of the chunk's points, as floats.
struct TChunkShapes {
    float p[kChunk], q[kChunk], r[kChunk];
};

// Lanes first..first + 3 of the chunk.
IMGRECTIFY_INLINE void MapQuarter(const THomography& m, double u0, double v, int first, TChunkPoints& points,
                                  TChunkShapes& shapes) {
    const TDoubles4 u = (u0 + first) + TDoubles4{0, 1, 2, 3};
    const TDoubles4 w = m.g * u + (m.h * v + 1);
    // Beyond the horizon (w not above 1e-12) the lanes are never used: divide by 1 there.
    const TDoubles4 one = TDoubles4{} + 1;
    const TDoubles4 inverse = one / (w > 1e-12 ? w : one);
    const TMappedPoint<TDoubles4> f = Mapped(m, u, v, inverse);
    const TFloat4 p = ShapeEntries(f.P()), q = ShapeEntries(f.Q()), r = ShapeEntries(f.R());
    const TDoubles4 far = TDoubles4{} + 1e9;
    const TInts4 inside = __builtin_convertvector((w > 1e-12) & (f.x < far) & (f.x > -far) & (f.y < far) & (f.y > -far), TInts4);
    std::memcpy(points.inside + first, &inside, sizeof inside);
    std::memcpy(points.x + first, &f.x, sizeof f.x);
    std::memcpy(points.y + first, &f.y, sizeof f.y);
    std::memcpy(points.w + first, &w, sizeof w);
    std::memcpy(shapes.p + first, &p, sizeof p);
    std::memcpy(shapes.q + first, &q, sizeof q);
    std::memcpy(shapes.r + first, &r, sizeof r);
    SplitCoordinates(f.x - 0.5, points.wholeX + first, points.phaseX + first);
    SplitCoordinates(f.y - 0.5, points.wholeY + first, points.phaseY + first);
}

// A stretch given as a float (at least 1) is at most kStretchFrom where it is at most this.
inline constexpr float kStretchFromFloat = static_cast<float>(kStretchFrom);
static_assert(kStretchFromFloat <= kStretchFrom && static_cast<float>(kTabulatedScale) == kTabulatedScale);

// TLevelRule::Choose on the source for the chunk's stretches, as far as it goes without the
// budget: where both are tabulated, along each axis the kernel's own scale (step 0) where it stays
// within kStretchFrom, else the step of the table nearest.
IMGRECTIFY_INLINE void ChunkSteps(TFloat8 scaleX, TFloat8 scaleY, TChunkPoints& points) {
    const TFloat8 from = TFloat8{} + kStretchFromFloat, tabulated = TFloat8{} + static_cast<float>(kTabulatedScale);
    const TInts8 quick = (scaleX <= tabulated) & (scaleY <= tabulated);
    // (s - 1) * kScaleSteps + 0.5 is exact in a float for 1 <= s <= 3, as in the double Choose takes.
    const TFloat8 x = scaleX > tabulated ? tabulated : scaleX, y = scaleY > tabulated ? tabulated : scaleY;
    const TInts8 stepX = scaleX <= from ? TInts8{} : __builtin_convertvector((x - 1) * kScaleSteps + 0.5f, TInts8);
    const TInts8 stepY = scaleY <= from ? TInts8{} : __builtin_convertvector((y - 1) * kScaleSteps + 0.5f, TInts8);
    std::memcpy(points.quick, &quick, sizeof quick);
    std::memcpy(points.stepX, &stepX, sizeof stepX);
    std::memcpy(points.stepY, &stepY, sizeof stepY);
    TInts8 inside;
    std::memcpy(&inside, points.inside, sizeof inside);
    points.alike = EveryLane(inside & quick & (stepX == stepX[0]) & (stepY == stepY[0]));
}

IMGRECTIFY_INLINE void MapChunk(const THomography& m, double u0, double v, TChunkPoints& points) {
    TChunkShapes shapes;
    MapQuarter(m, u0, v, 0, points, shapes);
    MapQuarter(m, u0, v, kQuarter, points, shapes);
    const TFloat8 p = LoadFloats(shapes.p), q = LoadFloats(shapes.q), r = LoadFloats(shapes.r);
    const TInts8 plain = IsPlain(p, q, r);
    TFloat8 scaleX = TFloat8{} + 1, scaleY = scaleX;
    bool allPlain = true;
    for (int k = 0; k < kChunk; ++k) allPlain = allPlain && plain[k] != 0;
    if (!allPlain) {
        const TPrincipalAxes<TFloat8> axes = PrincipalAxes(p, q, r);
        scaleX = plain ? scaleX : axes.scaleX;
        scaleY = plain ? scaleY : axes.scaleY;
    }
    std::memcpy(points.scaleX, &scaleX, sizeof scaleX);
    std::memcpy(points.scaleY, &scaleY, sizeof scaleY);
    ChunkSteps(scaleX, scaleY, points);
}

// A pixel's channels as a sum of two halves.
IMGRECTIFY_INLINE TFloat8 Widened(TFloat4 v) { return TFloat8{v[0], v[1], v[2], v[3], 0, 0, 0, 0}; }

// The chunk's sums (each the sum of its two halves) rounded and clamped into blue, green, red
// bytes, two pixels at a time; writes 2 bytes past the 24.
IMGRECTIFY_INLINE void StoreChunk(const TFloat8* sums, uint8_t* out) {
    const TFloat8 zero{}, full = zero + 255.0f;
    for (int k = 0; k < kChunk; k += 2, out += 6) {
        const TFloat8 a = sums[k], b = sums[k + 1];
        TFloat8 v = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11) +
                    __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15) + 0.5f;
        v = v < zero ? zero : v;
        v = v > full ? full : v;
        const TInts8 whole = __builtin_convertvector(v, TInts8);
        TBytes32 bytes;
        std::memcpy(&bytes, &whole, sizeof bytes);
        const TBytes8 low = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 16, 20, 24, 24, 24);
        std::memcpy(out, &low, sizeof low);
    }
}

// Whether the footprints of taps of wx by wy at every lane of points lie inside the rows, above
// the last (whose 16-byte reads may reach past its end).
IMGRECTIFY_INLINE bool ChunkInside(const TRows& rows, const TChunkPoints& points, const TSeparableWeights::TView& wx,
                                   const TSeparableWeights::TView& wy) {
    TInts8 wholeX, wholeY;
    std::memcpy(&wholeX, points.wholeX, sizeof wholeX);
    std::memcpy(&wholeY, points.wholeY, sizeof wholeY);
    const TInts8 firstX = wholeX - (wx.taps / 2 - 1), firstY = wholeY - (wy.taps / 2 - 1);
    return EveryLane((firstX >= 0) & (firstX <= rows.width - wx.taps) & (firstY >= 0) &
                     (firstY < rows.height - wy.taps));
}

// The sums of every lane of points, with Columns x Rows taps of wx and wy, inside the rows (whose
// bytes a 32-bit offset reaches). The addresses come first, all lanes together.
template <bool Fused, int BytesPerPixel, int Columns, int Rows>
IMGRECTIFY_INLINE void SumLanes(const TRows& rows, const TChunkPoints& points, const TSeparableWeights::TView& wx,
                                const TSeparableWeights::TView& wy, TFloat8* sums) {
    TInts8 wholeX, wholeY, phaseX, phaseY;
    std::memcpy(&wholeX, points.wholeX, sizeof wholeX);
    std::memcpy(&wholeY, points.wholeY, sizeof wholeY);
    std::memcpy(&phaseX, points.phaseX, sizeof phaseX);
    std::memcpy(&phaseY, points.phaseY, sizeof phaseY);
    const TInts8 firstX = wholeX - (wx.taps / 2 - 1), firstY = wholeY - (wy.taps / 2 - 1);
    const TInts8 offsets = firstY * static_cast<int32_t>(rows.stride) + firstX * BytesPerPixel;
    const TInts8 columnWeights = phaseX * wx.taps, rowWeights = phaseY * wy.taps;
    for (int lane = 0; lane < kChunk; ++lane)
        sums[lane] = DirectSum<Fused, BytesPerPixel, Columns, Rows>(
            rows.bits + offsets[lane], rows.stride, wx.taps, wy.taps, wx.weights + columnWeights[lane],
            wy.weights + rowWeights[lane]);
}

template <bool Fused, int BytesPerPixel, int Columns>
IMGRECTIFY_INLINE void SumLanesDown(const TRows& rows, const TChunkPoints& points, const TSeparableWeights::TView& wx,
                                    const TSeparableWeights::TView& wy, TFloat8* sums) {
    switch (wy.taps) {
        case 4: return SumLanes<Fused, BytesPerPixel, Columns, 4>(rows, points, wx, wy, sums);
        case 6: return SumLanes<Fused, BytesPerPixel, Columns, 6>(rows, points, wx, wy, sums);
        case 8: return SumLanes<Fused, BytesPerPixel, Columns, 8>(rows, points, wx, wy, sums);
        default: return SumLanes<Fused, BytesPerPixel, Columns, 0>(rows, points, wx, wy, sums);
    }
}

// SumLanes with the counts of taps the kernels take most unrolled.
template <bool Fused, int BytesPerPixel>
IMGRECTIFY_INLINE void SumChunk(const TRows& rows, const TChunkPoints& points, const TSeparableWeights::TView& wx,
                                const TSeparableWeights::TView& wy, TFloat8* sums) {
    switch (wx.taps) {
        case 4: return SumLanesDown<Fused, BytesPerPixel, 4>(rows, points, wx, wy, sums);
        case 6: return SumLanesDown<Fused, BytesPerPixel, 6>(rows, points, wx, wy, sums);
        case 8: return SumLanesDown<Fused, BytesPerPixel, 8>(rows, points, wx, wy, sums);
        case 10: return SumLanesDown<Fused, BytesPerPixel, 10>(rows, points, wx, wy, sums);
        default: return SumLanes<Fused, BytesPerPixel, 0, 0>(rows, points, wx, wy, sums);
    }
}

template <bool Fused, int BytesPerPixel>
IMGRECTIFY_INLINE uint64_t DirectRowOf(const TDirectRows& rows, int32_t j, int32_t width, uint8_t* out) {
    const TSmoothPlan& plan = *rows.plan;
    const double v = j + 0.5;
    uint64_t taps = 0;
    for (int32_t chunk = 0; chunk < width; chunk += kChunk) {
        TChunkPoints points;
        MapChunk(plan.m, chunk + 0.5, v, points);
        // The chunk's result is put together here and copied out at once: a store through out
        // could change anything, as far as the compiler knows, and would make it read every
        // table pointer again for each pixel.
        TFloat8 sums[kChunk];
        const int count = std::min(kChunk, width - chunk);
        for (int lane = count; lane < kChunk; ++lane) sums[lane] = TFloat8{};  // stored, never copied out
        if (count == kChunk && points.alike) {
            // The usual chunk: every lane in the domain and on the source with the same tables.
            const int stepX = points.stepX[0], stepY = points.stepY[0];
            if (plan.rule.FitsOnALevel(stepX, stepY)) {
                const TSeparableWeights::TView weightsX = plan.weights.Step(stepX).View();
                const TSeparableWeights::TView weightsY = plan.weights.Step(stepY).View();
                const bool inside = rows.source.byteCount <= INT32_MAX &&
                                    ChunkInside(rows.source, points, weightsX, weightsY);
                if (inside) {
                    SumChunk<Fused, BytesPerPixel>(rows.source, points, weightsX, weightsY, sums);
                    taps += static_cast<uint64_t>(kChunk * weightsX.taps * weightsY.taps);
                }
                for (int lane = 0; !inside && lane < kChunk; ++lane) {
                    if (SeparableSum<Fused, BytesPerPixel>(rows.source,
                                                           weightsX.AtPhase(points.wholeX[lane], points.phaseX[lane]),
                                                           weightsY.AtPhase(points.wholeY[lane], points.phaseY[lane]),
                                                           sums[lane], taps))
                        continue;
                    const TLevelChoice choice{0, TLevelRule::ScaleOfStep(stepX), TLevelRule::ScaleOfStep(stepY)};
                    TFootprint f;
                    FootprintAt(plan.m, chunk + lane + 0.5, v, f);
                    sums[lane] = Widened(rows.border->SampleOn(choice, f, taps));
                }
                uint8_t pixels[3 * kChunk + 2];
                StoreChunk(sums, pixels);
                std::memcpy(out + 3 * static_cast<size_t>(chunk), pixels, sizeof pixels - 2);
                continue;
            }
        }
        for (int lane = 0; lane < count; ++lane) {
            TFloat8& sum = sums[lane];
            if (!points.inside[lane]) {
                sum = Widened(kWhiteChannels);
                continue;
            }
            TLevelChoice choice;
            bool summed;
            const int stepX = points.stepX[lane], stepY = points.stepY[lane];
            if (points.quick[lane] && plan.rule.FitsOnALevel(stepX, stepY)) {
                // On the source the chunk's phases hold: only the stretches' tables are looked up.
                const TTaps x = plan.weights.Step(stepX).AtPhase(points.wholeX[lane], points.phaseX[lane]);
                const TTaps y = plan.weights.Step(stepY).AtPhase(points.wholeY[lane], points.phaseY[lane]);
                summed = SeparableSum<Fused, BytesPerPixel>(rows.source, x, y, sum, taps);
                if (!summed) choice = {0, TLevelRule::ScaleOfStep(stepX), TLevelRule::ScaleOfStep(stepY)};
            } else {
                choice = plan.rule.Choose(points.scaleX[lane], points.scaleY[lane]);
                summed = choice.level == 0
                             ? LevelSum<Fused, BytesPerPixel>(rows.source, plan.weights, choice, points.x[lane],
                                                              points.y[lane], sum, taps)
                             : LevelSum<Fused, 4>(rows.levels[static_cast<size_t>(choice.level - 1)], plan.weights,
                                                  choice, points.x[lane], points.y[lane], sum, taps);
            }
            if (!summed) {
                // Footprints reaching past the border take the general way.
                TFootprint f;
                FootprintAt(plan.m, chunk + lane + 0.5, v, f);
                sum = Widened(rows.border->SampleOn(choice, f, taps));
            }
        }
        uint8_t pixels[3 * kChunk + 2];
        StoreChunk(sums, pixels);
        std::memcpy(out + 3 * static_cast<size_t>(chunk), pixels, 3 * static_cast<size_t>(count));
    }
    return taps;
}

template <bool Fused>
IMGRECTIFY_INLINE uint64_t DirectRowBody(const TDirectRows& rows, int32_t j, int32_t width, uint8_t* out) {
    if (rows.bytesPerPixel == 4) return DirectRowOf<Fused, 4>(rows, j, width, out);
    return DirectRowOf<Fused, 3>(rows, j, width, out);
}

}  // namespace

IMGRECTIFY_FMA_KERNEL(uint64_t, DirectRow, (const TDirectRows& rows, int32_t j, int32_t width, uint8_t* out),
                  (rows, j, width, out))

}  // namespace imgrectify::smooth
