#include "engine/CertifiedMapping.h"

#include <algorithm>
#include <cmath>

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
// A usable row has every scale <= 2^900 over the whole row. Extended operations on doubles and
// integers below 2^31 neither overflow nor underflow; only stores to double may underflow, by at
// most 2^-1075 each.
//
// 1. Reference (MapPixelExact). a..e carry at most 2.01 v times their magnitude, f and g v; each
//    product then at most 5.04 v (for example 5.04 v F E), the difference 6.05 v SX, and the store
//    to double u more: the reference's numerators and denominators lie within 1.004 u S + 2^-1075
//    of NX, NY (scales SX, SY) and DX, -DY (scale SD). Its quotient is the extended quotient q of
//    those doubles, rounded to extended and to double: within 1.001 u |q| of q.
// 2. Fast coefficients (PrepareRowMapping). nx0 = m6 e + g m4 and the other five are formed in
//    extended from d, e, g (4.03 v of their scale term) and stored: within 1.003 u of the scale's
//    constant or linear term, plus 2^-1075.
// 3. Fast numerators and denominator (MapChunk): n = k0 + k1 i in double without contraction
//    (-ffp-contract=off) adds 2.002 u (|k0| + |k1| i), so n lies within 3.01 u S + 2^-1040 of the
//    exact value. Hence the reference's value lies within en = 8 u S + 2^-1000 of the fast one,
//    which covers 4.02 u S + 2^-1039 and the rounding of en itself; likewise ed for the
//    denominator.
// 4. The bound, per chunk of columns i0..i1. den = fl(d0 + fl(d1 i)) is monotone in i, so when
//    it has one sign at both ends, ad = |den| >= adMin = the smaller end value on the whole chunk;
//    en and ed grow with i, so enMax and edMax at i1 bound them. Let 2 edMax < adMin. Then the
//    reference's denominator has den's sign and magnitude above ad / 2, and with q^ = n / den
//    exactly, |q - q^| <= 2 (en + |q^| ed) / ad. The fast s = fl(n fl(1/den)), if 2^-991 <= |s|,
//    is within 2.001 u |q^| of q^ (no underflow). So the reference's s lies within
//        r(s) = 2.01 (enMax + |s| edMax) / adMin + 3.01 u |s| <= (c0 + c1 |s|) / 2,
//        c0 = max(4.1 enMax / adMin, 2^-990),  c1 = 4.1 edMax / adMin + 8 u,
//    of the fast s; the same holds for Q = N / D, N and D the exact linear functions of the stored
//    coefficients (step 3 puts them as close to n and den as the reference's values). Q has no
//    pole on the chunk, so it is monotone there and |Q| <= Qb = Qe + (c0 + c1 Qe) / 2 with Qe the
//    larger |s| at the chunk's ends. Hence, for c1 < 1, every fast s of the chunk has
//    |s| <= Smax = (Qb + c0 / 2) / (1 - c1 / 2), and every pixel is within (c0 + c1 Smax) / 2 of
//    the reference's.
//    Factors 4.1 and 8 over the needed 4.02 and 6.02, and the final factor 1 + 2^-20 on Smax,
//    cover the rounding of these evaluations in double.
// 5. The test. A chunk is certified when also Smax < 2^30; then every s converts exactly to the
//    integers it rounds and truncates to. The distance from s to the nearest multiple of 1/2 is
//    |t - rint(t)| / 2 with t = 2 s, computed exactly (t exact, rint exact, the difference exact
//    by Sterbenz's lemma). The pixel is certain when |t - rint(t)| > C = c0 + c1 Smax on both
//    axes (the floor of c0 then also gives |s| > 2^-991).
// 6. Consequences for a certain pixel: each reference coordinate lies in the open interval
//    between the two multiples of 1/2 around the fast one, where rounding to nearest (ties to
//    even) and truncation are constant, so xr, xt, yr, yt agree. No error can arise: the
//    denominators are nonzero, every stored value is below 2^902, and |q| < 2^30 + 1 is finite and
//    inside the 64-bit integer range.

namespace imgrectify {

namespace {

constexpr double kUnit = 0x1p-53;
constexpr double kRadius = 8 * kUnit;
constexpr double kFloor = 0x1p-1000;         // absorbs every underflow
constexpr double kLargestScale = 0x1p900;    // keeps every value of a usable row finite
constexpr double kLargestPosition = 0x1p30;  // keeps positions exact in int32
constexpr double kSmallestBound = 0x1p-990;  // keeps the quotient and the bound clear of underflow

double Stored(Extended value) { return static_cast<double>(value); }

// Twice the distance from s to the nearest multiple of 1/2.
inline double TwiceDistanceToHalves(double s) {
    const double t = 2 * s;
    return std::fabs(t - std::nearbyint(t));
}

// A certified chunk's tolerances C on the two axes (step 5).
struct TChunkBound {
    double x = 0;
    double y = 0;
};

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
    const double last = width - 1;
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
    row.usable = true;
    return row;
}

// One clone per instruction set: the loop is the same arithmetic lane by lane, so every clone
// gives the same bits.
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
static void MapCertainColumns(const TRowMapping& row, const TChunkBound& bound, int32_t firstColumn, int count,
                              TChunkPositions& out) {
    const TRowMapping r = row;
    const TChunkBound b = bound;
    for (int k = 0; k < count; ++k) {
        const double i = static_cast<double>(firstColumn + k);
        const double reciprocal = 1.0 / (r.d0 + r.d1 * i);
        const double sx = (r.nx0 + r.nx1 * i) * reciprocal;
        const double sy = (r.ny0 + r.ny1 * i) * reciprocal;
        out.xr[k] = static_cast<int32_t>(std::nearbyint(sx));
        out.xt[k] = static_cast<int32_t>(sx);
        out.yr[k] = static_cast<int32_t>(std::nearbyint(sy));
        out.yt[k] = static_cast<int32_t>(sy);
        out.certain[k] = (TwiceDistanceToHalves(sx) > b.x) & (TwiceDistanceToHalves(sy) > b.y);
    }
}

namespace {
// Position at column i the way MapCertainColumns computes it.
double FastPosition(double n0, double n1, const TRowMapping& r, double i) {
    return (n0 + n1 * i) * (1.0 / (r.d0 + r.d1 * i));
}

// Smax of step 4, or infinity when c1 is too large for it.
double LargestPosition(double atFirst, double atLast, double c0, double c1) {
    if (!(c1 < 1)) return HUGE_VAL;
    const double endMax = std::max(std::fabs(atFirst), std::fabs(atLast));
    const double qBound = endMax + (c0 + c1 * endMax) / 2;
    return (qBound + c0 / 2) / (1 - c1 / 2) * (1 + 0x1p-20);
}
}  // namespace

bool MapChunk(const TRowMapping& row, int32_t firstColumn, int count, TChunkPositions& out) {
    const double first = firstColumn;
    const double last = static_cast<double>(firstColumn + count - 1);
    const double denFirst = row.d0 + row.d1 * first;
    const double denLast = row.d0 + row.d1 * last;
    if (!((denFirst > 0 && denLast > 0) || (denFirst < 0 && denLast < 0))) return false;
    const double adMin = std::min(std::fabs(denFirst), std::fabs(denLast));
    const double edMax = row.ed0 + row.ed1 * last;
    if (!(2 * edMax < adMin)) return false;
    const double c0x = std::max(4.1 * (row.enx0 + row.enx1 * last) / adMin, kSmallestBound);
    const double c0y = std::max(4.1 * (row.eny0 + row.eny1 * last) / adMin, kSmallestBound);
    const double c1 = 4.1 * edMax / adMin + 8 * kUnit;
    const double sxMax = LargestPosition(FastPosition(row.nx0, row.nx1, row, first),
                                         FastPosition(row.nx0, row.nx1, row, last), c0x, c1);
    const double syMax = LargestPosition(FastPosition(row.ny0, row.ny1, row, first),
                                         FastPosition(row.ny0, row.ny1, row, last), c0y, c1);
    if (!(sxMax < kLargestPosition && syMax < kLargestPosition)) return false;
    MapCertainColumns(row, {c0x + c1 * sxMax, c0y + c1 * syMax}, firstColumn, count, out);
    return true;
}

}  // namespace imgrectify
