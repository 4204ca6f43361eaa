#include "engine/CertifiedMapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/CertifiedLanes.h"
#include "engine/InstructionSet.h"
#include "ork/Extended.h"

// Why a certain position equals the reference's.
//
// Notation: u = 2^-53, v = 2^-64 (the unit roundoffs of double and extended); i, j >= 0 are the
// output column and row, m1..m8 the stored doubles. Exact real values:
//   a = i m3 - m1, b = i m5 - m4, d = j m3 - m2, e = j m5 - m8, f = m6 - i, g = m7 - j,
//   NX = f e - g b = (m6 e + g m4) - i (e + g m5),
//   NY = f d - g a = (m6 d + g m1) - i (d + g m3),
//   DX = a e - d b = (d m4 - m1 e) + i (m3 e - d m5),   DY = b d - e a = -DX,
//   sx = NX / DX,   sy = NY / DY = (-NY) / DX.
// Magnitudes A = i|m3| + |m1|, B = i|m5| + |m4|, D = j|m3| + |m2|, E = j|m5| + |m8|,
// F = |m6| + i, G = |m7| + j bound |a|..|g|, and the scales, linear in i,
//   SX = F E + G B = (|m6| E + G |m4|) + i (E + G |m5|)      >= |NX|,
//   SY = F D + G A = (|m6| D + G |m1|) + i (D + G |m3|)      >= |NY|,
//   SD = A E + D B = (|m1| E + D |m4|) + i (|m3| E + D |m5|) >= |DX|.
// A usable row has every scale <= 2^900 over the whole row and one chunk beyond its end.
// Extended operations on doubles and integers below 2^31 neither overflow nor underflow; only
// stores to double may underflow, by at most 2^-1075 each.
//
// 1. Reference (MapPixelExact). a..e carry at most 2.01 v times their magnitude, f and g v; each
//    product then at most 5.04 v (for example 5.04 v F E), the difference 6.05 v SX, and the
//    store to double u more: the reference's numerators and denominators lie within
//    1.004 u S + 2^-1075 of NX, NY (scales SX, SY) and DX, -DY (scale SD). Its quotient is the
//    extended quotient q of those doubles, rounded to extended and to double: within 1.001 u |q|
//    of q.
// 2. Fast coefficients (PrepareRowMapping). nx0 = m6 e + g m4 and the other five are formed in
//    extended from d, e, g (4.03 v of their scale term) and stored: within 1.003 u of the
//    scale's constant or linear term, plus 2^-1075.
// 3. Fast numerators and denominator: n = k0 + k1 i in double without contraction
//    (-ffp-contract=off) adds 2.002 u (|k0| + |k1| i), so n lies within 3.01 u S + 2^-1040 of
//    the exact value. Hence the reference's value lies within en = 8 u S + 2^-1000 of the fast
//    one, which covers 4.02 u S + 2^-1039 and the rounding of en itself; likewise ed for the
//    denominator. The same holds for N and D, the exact linear functions of the stored
//    coefficients (within 2.01 u S of n and den), and Q = N / D.
// 4. Anchors (MapChunk). A chunk of columns i0..i1 is evaluated at the anchors a_m = i0 + 8 m,
//    m = 0..M, a_M the first at or past i1. den = fl(d0 + fl(d1 i)) is monotone in i, so when it
//    has one sign at i0 and a_M, ad = |den| >= adMin = the smaller of those two on the whole
//    range; en and ed grow with i, so enMax and edMax at a_M bound them. Let 2 edMax < adMin.
//    Then the reference's denominator has den's sign and magnitude above ad / 2, and with
//    q^ = n / den exactly, |q - q^| <= 2 (en + |q^| ed) / ad. The fast s = fl(n fl(1/den)) is
//    within 2.001 u |q^| + 2^-1074 of q^. So the reference's s (and Q) lie within
//        (c0 + c1 |s|) / 2,   c0 = max(4.1 enMax / adMin, 2^-990),  c1 = 4.1 edMax / adMin + 8 u,
//    of the fast s at an anchor. Q has no pole on the range, so it is monotone there and
//    |Q| <= Qb = Qe + (c0 + c1 Qe) / 2, Qe the larger |s| at i0 and a_M. Hence, for c1 < 1, every
//    anchor's |s| <= Smax = (Qb + c0 / 2) / (1 - c1 / 2), and it lies within C / 2 of Q, where
//    C = c0 + c1 Smax.
// 5. Interpolation (InterpolateColumns). Between two anchors the position is
//    s~ = fl(s_m + fl(fl(s_m+1 - s_m) k / 8)), k = 0..7: within 5.01 u Smax of the exact
//    interpolation of s_m and s_m+1, which is within C / 2 of the exact interpolation L of Q at
//    the anchors. On a segment
//        |Q - L| = (i - a_m)(a_m+1 - i) |Q[a_m, i, a_m+1]| <= I = 16 |det| |d1| / Dmin^3,
//    det = n0 d1 - n1 d0 (from Q's second divided difference), Dmin = adMin - edMax <= |D| on
//    the range. 16 |det| |d1| is bounded once per row in extended, and I formed from it with
//    four roundings in double, covered by a factor 1 + 2^-46 (an underflowing I is below
//    0.01 C). The reference's s is within (enMax + Smax edMax) / (Dmin - edMax) + 1.01 u Smax
//    <= C of Q (c1 < 1 gives 4.1 edMax < adMin). Altogether the reference's s lies within
//    1.5 C + I + 6.02 u Smax of s~, plus a few 2^-1074 of underflow, below 0.01 C.
//    The factors 4.1 and 8 over the needed 4.02 and 6.02, 1 + 2^-20 on Smax and those of the
//    tolerance below cover the rounding of all these bounds in double.
// 6. The test. A chunk is certified when Smax < 2^30 (then every s~ is below 2^30 and converts
//    exactly to the integers it rounds and truncates to) and its tolerance
//    T = 3.03 C + 2.02 I + 13 u Smax is below 1. The distance from s~ to the nearest multiple of
//    1/2 is |t - rint(t)| / 2 with t = 2 s~, computed exactly (t exact, rint by the shifted sum
//    exact for |t| < 2^51, the difference exact by Sterbenz's lemma). The pixel is certain when
//    |t - rint(t)| > T on both axes.
// 7. Consequences for a certain pixel: each reference coordinate lies in the open interval
//    between the two multiples of 1/2 around the fast one, where rounding to nearest (ties to
//    even) and truncation are constant, so xr, xt, yr, yt agree. No error can arise: the
//    denominators are nonzero, every stored value is below 2^902, and |q| < 2^30 + 1 is finite
//    and inside the 64-bit integer range. Nor can it at any other pixel of a certified chunk:
//    its reference denominator has den's sign and exceeds ad / 2 (step 4), and its reference s
//    lies within C of Q, |Q| <= Smax (step 5).
// 8. One certificate per row (PrepareRowMapping). Steps 4 to 6 hold for any range i0..i1 with
//    anchors every 8 columns from i0. Over the whole row (i0 = 0, a_M = 8 ceil(width / 8)) they
//    need only the fast positions at its two ends; every chunk starts at a multiple of 8, so its
//    anchors are the row's, and its columns are among the row's: the row's tolerances certify
//    its positions as its own would. They are larger than a chunk's (on a photo's outline by
//    about 1%), so a row keeps them only when below 2^-12: a chunk's own certificate costs
//    about as much as the reference evaluation of the one pixel in 2^10 more they may leave.

namespace imgrectify {

namespace {

constexpr double kUnit = 0x1p-53;
constexpr double kRadius = 8 * kUnit;
constexpr double kFloor = 0x1p-1000;         // absorbs every underflow
constexpr double kLargestScale = 0x1p900;    // keeps every value of a usable row finite
constexpr double kLargestPosition = 0x1p30;  // keeps positions exact in int32
constexpr double kSmallestBound = 0x1p-990;  // keeps the quotient and the bound clear of underflow

double Stored(Extended value) { return static_cast<double>(value); }

// A certified chunk's tolerances C on the two axes (step 5).
struct TChunkBound {
    double x = 0;
    double y = 0;
};

// 16 |n0 d1 - n1 d0| |d1| of step 5, rounded up: the products and the difference carry at most
// 3 2^-64 of |n0 d1| + |n1 d0|, and the factor covers the remaining roundings here and in
// MapChunk. Infinite when beyond the range of double.
double Bend(double n0, double n1, double d0, double d1) {
    const Extended p = static_cast<Extended>(n0) * d1;
    const Extended q = static_cast<Extended>(n1) * d0;
    const Extended det = std::fabs(p - q) + 0x1p-62L * (std::fabs(p) + std::fabs(q));
    return static_cast<double>(16 * det * std::fabs(static_cast<Extended>(d1)) * (1 + 0x1p-46L));
}

void CertifyWholeRow(TRowMapping& row, int32_t width);

}  // namespace

TRowMapping PrepareRowMapping(const TMapping& mapping, int32_t j, int32_t width) {
    const auto& m = mapping.m;
    TRowMapping row;
    const double rj = j;
    const double dScale = rj * std::fabs(m[3]) + std::fabs(m[2]);
    const double eScale = rj * std::fabs(m[5]) + std::fabs(m[8]);
    const double gScale = std::fabs(m[7]) + rj;
    const double sx0 = std::fabs(m[6]) * eScale + gScale * std::fabs(m[4]);
    const double sx1 = eScale + gScale * std::fabs(m[5]);
    const double sy0 = std::fabs(m[6]) * dScale + gScale * std::fabs(m[1]);
    const double sy1 = dScale + gScale * std::fabs(m[3]);
    const double sd0 = std::fabs(m[1]) * eScale + dScale * std::fabs(m[4]);
    const double sd1 = std::fabs(m[3]) * eScale + dScale * std::fabs(m[5]);
    const double last = static_cast<double>(width) + kChunkColumns;
    const auto inRange = [last](double s0, double s1) { return s0 + s1 * last <= kLargestScale; };
    if (!(inRange(sx0, sx1) && inRange(sy0, sy1) && inRange(sd0, sd1))) return row;

    const Extended d = static_cast<Extended>(rj) * m[3] - m[2];
    const Extended e = static_cast<Extended>(rj) * m[5] - m[8];
    const Extended g = m[7] - static_cast<Extended>(rj);
    row.nx0 = Stored(m[6] * e + g * m[4]);
    row.nx1 = Stored(-(e + g * m[5]));
    row.ny0 = Stored(-(m[6] * d + g * m[1]));
    row.ny1 = Stored(d + g * m[3]);
    row.d0 = Stored(d * m[4] - m[1] * e);
    row.d1 = Stored(m[3] * e - d * m[5]);
    row.enx0 = kRadius * sx0 + kFloor;
    row.enx1 = kRadius * sx1;
    row.eny0 = kRadius * sy0 + kFloor;
    row.eny1 = kRadius * sy1;
    row.ed0 = kRadius * sd0 + kFloor;
    row.ed1 = kRadius * sd1;
    row.bendX = Bend(row.nx0, row.nx1, row.d0, row.d1);
    row.bendY = Bend(row.ny0, row.ny1, row.d0, row.d1);
    row.usable = true;
    CertifyWholeRow(row, width);
    return row;
}

namespace {

// The kernels below are compiled once per instruction set (InstructionSet.h): the loops are the
// same arithmetic lane by lane, so every variant gives the same bits.
__attribute__((always_inline)) inline void ComputeAnchorsBody(const TRowMapping& row, int32_t firstColumn,
                                                              int anchors, TChunkAnchors& out) {
    const TRowMapping r = row;
    for (int m = 0; m < anchors; ++m) {
        const double i = static_cast<double>(firstColumn + kSegmentColumns * m);
        const double reciprocal = 1.0 / (r.d0 + r.d1 * i);
        out.x[m] = (r.nx0 + r.nx1 * i) * reciprocal;
        out.y[m] = (r.ny0 + r.ny1 * i) * reciprocal;
    }
}

// One segment of kSegmentColumns pixels as one vector of lanes (GCC's vector extensions, lowered
// to whatever width each variant has).
using TLanes = double __attribute__((vector_size(kSegmentColumns * sizeof(double))));
using TLaneBits = uint64_t __attribute__((vector_size(kSegmentColumns * sizeof(uint64_t))));
using TLaneInts = int32_t __attribute__((vector_size(kSegmentColumns * sizeof(int32_t))));

// (t + shift) - shift = rint(t) for |t| < 2^51.
constexpr double kRoundingShift = 0x1.8p52;
constexpr uint64_t kSignBit = uint64_t{1} << 63;

__attribute__((always_inline)) inline void InterpolateColumnsVectorsBody(const TChunkAnchors& anchors, int segments,
                                                                  TChunkPositions& out) {
    const TLanes fractions = {0.0 / 8, 1.0 / 8, 2.0 / 8, 3.0 / 8, 4.0 / 8, 5.0 / 8, 6.0 / 8, 7.0 / 8};
    static_assert(kSegmentColumns == 8);
    for (int m = 0; m < segments; ++m) {
        // Everything is written out here rather than in helpers, so that each variant keeps the
        // lanes in its own registers.
        const double x0 = anchors.x[m];
        const double y0 = anchors.y[m];
        const TLanes sx = x0 + (anchors.x[m + 1] - x0) * fractions;
        const TLanes sy = y0 + (anchors.y[m + 1] - y0) * fractions;
        const TLanes rx = (sx + kRoundingShift) - kRoundingShift;
        const TLanes ry = (sy + kRoundingShift) - kRoundingShift;
        // e = |2 s - rint(2 s)| - T is positive exactly when the pixel is certain on that axis
        // (e is never -0 under rounding to nearest). Its sign is read from its bits with
        // shifts: comparisons of whole vectors do not vectorise in every variant.
        const TLanes dx = 2 * sx - ((2 * sx + kRoundingShift) - kRoundingShift);
        const TLanes dy = 2 * sy - ((2 * sy + kRoundingShift) - kRoundingShift);
        TLaneBits bx, by;
        std::memcpy(&bx, &dx, sizeof bx);
        std::memcpy(&by, &dy, sizeof by);
        bx &= ~kSignBit;
        by &= ~kSignBit;
        TLanes ex, ey;
        std::memcpy(&ex, &bx, sizeof ex);
        std::memcpy(&ey, &by, sizeof ey);
        ex -= anchors.toleranceX;
        ey -= anchors.toleranceY;
        std::memcpy(&bx, &ex, sizeof bx);
        std::memcpy(&by, &ey, sizeof by);
        const TLaneBits certain = ((0 - bx) & ~bx & (0 - by) & ~by) >> 63;  // both positive
        const TLaneInts lanes[5] = {
            __builtin_convertvector(rx, TLaneInts), __builtin_convertvector(sx, TLaneInts),
            __builtin_convertvector(ry, TLaneInts), __builtin_convertvector(sy, TLaneInts),
            __builtin_convertvector(certain, TLaneInts)};
        const int p = kSegmentColumns * m;
        std::memcpy(out.xr + p, &lanes[0], sizeof(TLaneInts));
        std::memcpy(out.xt + p, &lanes[1], sizeof(TLaneInts));
        std::memcpy(out.yr + p, &lanes[2], sizeof(TLaneInts));
        std::memcpy(out.yt + p, &lanes[3], sizeof(TLaneInts));
        std::memcpy(out.certain + p, &lanes[4], sizeof(TLaneInts));
    }
}

IMGRECTIFY_KERNEL(void, ComputeAnchors,
                  (const TRowMapping& row, int32_t firstColumn, int anchors, TChunkAnchors& out),
                  (row, firstColumn, anchors, out))
IMGRECTIFY_KERNEL(void, InterpolateColumnsVectors,
                  (const TChunkAnchors& anchors, int segments, TChunkPositions& out), (anchors, segments, out))

#if defined(__x86_64__)
// The same arithmetic in AVX2, four lanes at a time (CertifiedLanes.h): the generic eight-lane
// vectors above spill to the stack on a processor with sixteen 256-bit registers.
#define IMGRECTIFY_AVX2 IMGRECTIFY_CERTIFIED_LANES

// 1 where both 64-bit lanes' masks are all ones, as four 32-bit lanes.
IMGRECTIFY_AVX2 inline __m128i CertainLanes(__m256i x, __m256i y) {
    const __m256i both = _mm256_and_si256(_mm256_and_si256(x, y), _mm256_set1_epi64x(1));
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(both, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

IMGRECTIFY_AVX2 inline void StoreLanes(int32_t* out, __m128i low, __m128i high) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), high);
}

IMGRECTIFY_AVX2 void InterpolateColumnsAvx2(const TChunkAnchors& anchors, int segments, TChunkPositions& out) {
    static_assert(kSegmentColumns == 8);
    const __m256d low = LowFractions();
    const __m256d high = HighFractions();
    for (int m = 0; m < segments; ++m) {
        const double x0 = anchors.x[m], x1 = anchors.x[m + 1], y0 = anchors.y[m], y1 = anchors.y[m + 1];
        const TAxisLanes xl = InterpolateAxis(x0, x1, low, anchors.toleranceX);
        const TAxisLanes xh = InterpolateAxis(x0, x1, high, anchors.toleranceX);
        const TAxisLanes yl = InterpolateAxis(y0, y1, low, anchors.toleranceY);
        const TAxisLanes yh = InterpolateAxis(y0, y1, high, anchors.toleranceY);
        const int p = kSegmentColumns * m;
        StoreLanes(out.xr + p, xl.rounded, xh.rounded);
        StoreLanes(out.xt + p, xl.truncated, xh.truncated);
        StoreLanes(out.yr + p, yl.rounded, yh.rounded);
        StoreLanes(out.yt + p, yl.truncated, yh.truncated);
        StoreLanes(out.certain + p, CertainLanes(xl.certain, yl.certain), CertainLanes(xh.certain, yh.certain));
    }
}

#undef IMGRECTIFY_AVX2
#endif

void InterpolateColumns(const TChunkAnchors& anchors, int segments, TChunkPositions& out) {
#if defined(__x86_64__)
    if (ActiveInstructionSet() == TInstructionSet::X86_64_V3) return InterpolateColumnsAvx2(anchors, segments, out);
#endif
    InterpolateColumnsVectors(anchors, segments, out);
}

// Smax of step 4, or infinity when c1 is too large for it.
double LargestPosition(double atFirst, double atLast, double c0, double c1) {
    if (!(c1 < 1)) return HUGE_VAL;
    const double endMax = std::max(std::fabs(atFirst), std::fabs(atLast));
    const double qBound = endMax + (c0 + c1 * endMax) / 2;
    return (qBound + c0 / 2) / (1 - c1 / 2) * (1 + 0x1p-20);
}

double Tolerance(double c, double interpolation, double largest) {
    return 3.03 * c + 2.02 * interpolation + 13 * kUnit * largest;
}

// The fast positions at the first and the last anchor of a range.
struct TChunkEnds {
    struct TPoint {
        double x, y;
    };
    double xFirst, xLast, yFirst, yLast;
};

constexpr double kLargestWholeTolerance = 0x1p-12;

// Steps 4 to 6 over the columns first .. last (the last anchor) from the fast positions at both
// ends: false when they do not certify the range.
bool RangeTolerances(const TRowMapping& row, double first, double last, double& toleranceX, double& toleranceY,
                     const auto& positionsAtEnds) {
    const double denFirst = row.d0 + row.d1 * first;
    const double denLast = row.d0 + row.d1 * last;
    if (!((denFirst > 0 && denLast > 0) || (denFirst < 0 && denLast < 0))) return false;
    const double adMin = std::min(std::fabs(denFirst), std::fabs(denLast));
    const double edMax = row.ed0 + row.ed1 * last;
    if (!(2 * edMax < adMin)) return false;
    const TChunkEnds ends = positionsAtEnds();
    const double c0x = std::max(4.1 * (row.enx0 + row.enx1 * last) / adMin, kSmallestBound);
    const double c0y = std::max(4.1 * (row.eny0 + row.eny1 * last) / adMin, kSmallestBound);
    const double c1 = 4.1 * edMax / adMin + 8 * kUnit;
    const double sxMax = LargestPosition(ends.xFirst, ends.xLast, c0x, c1);
    const double syMax = LargestPosition(ends.yFirst, ends.yLast, c0y, c1);
    if (!(sxMax < kLargestPosition && syMax < kLargestPosition)) return false;
    const double dMin = (adMin - edMax) * (1 - 0x1p-50);
    const double inverseCube = (1 / dMin) * (1 / dMin) * (1 / dMin);
    toleranceX = Tolerance(c0x + c1 * sxMax, row.bendX * inverseCube, sxMax);
    toleranceY = Tolerance(c0y + c1 * syMax, row.bendY * inverseCube, syMax);
    return toleranceX < 1 && toleranceY < 1;
}

// The fast position at column i, as ComputeAnchors gives it.
TChunkEnds::TPoint FastPosition(const TRowMapping& r, double i) {
    const double reciprocal = 1.0 / (r.d0 + r.d1 * i);
    return {(r.nx0 + r.nx1 * i) * reciprocal, (r.ny0 + r.ny1 * i) * reciprocal};
}

void CertifyWholeRow(TRowMapping& row, int32_t width) {
    const double last = kSegmentColumns * static_cast<double>(SegmentsOf(width));
    double toleranceX = 0, toleranceY = 0;
    const bool certified = RangeTolerances(row, 0, last, toleranceX, toleranceY, [&] {
        const TChunkEnds::TPoint a = FastPosition(row, 0), b = FastPosition(row, last);
        return TChunkEnds{a.x, b.x, a.y, b.y};
    });
    if (!(certified && toleranceX < kLargestWholeTolerance && toleranceY < kLargestWholeTolerance)) return;
    row.certifiedWhole = true;
    row.wholeToleranceX = toleranceX;
    row.wholeToleranceY = toleranceY;
}

}  // namespace

bool AnchorChunk(const TRowMapping& row, int32_t firstColumn, int count, TChunkAnchors& anchors) {
    const int segments = SegmentsOf(count);
    if (row.certifiedWhole) {
        ComputeAnchors(row, firstColumn, segments + 1, anchors);
        anchors.toleranceX = row.wholeToleranceX;
        anchors.toleranceY = row.wholeToleranceY;
        return true;
    }
    const double first = firstColumn;
    const double last = first + kSegmentColumns * segments;  // the last anchor
    return RangeTolerances(row, first, last, anchors.toleranceX, anchors.toleranceY, [&] {
        ComputeAnchors(row, firstColumn, segments + 1, anchors);
        return TChunkEnds{anchors.x[0], anchors.x[segments], anchors.y[0], anchors.y[segments]};
    });
}

void InterpolateChunk(const TChunkAnchors& anchors, int count, TChunkPositions& out) {
    InterpolateColumns(anchors, SegmentsOf(count), out);
}

bool MapChunk(const TRowMapping& row, int32_t firstColumn, int count, TChunkPositions& out) {
    TChunkAnchors anchors;
    if (!AnchorChunk(row, firstColumn, count, anchors)) return false;
    InterpolateChunk(anchors, count, out);
    return true;
}

}  // namespace imgrectify
