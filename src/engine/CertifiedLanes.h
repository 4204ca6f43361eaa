#pragma once
// The certified interpolation of one axis between two anchors (CertifiedMapping.cpp, steps 5 and
// 6) in AVX2: in double, as the kernel that stores a chunk's positions does it, and in fixed
// point, as the one that locates the samples of a chunk inside the source does it, whose
// certificate rests on the double one's.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define IMGRECTIFY_CERTIFIED_LANES __attribute__((target("arch=x86-64-v3")))

namespace imgrectify {

// Columns 0..3 and 4..7 of a segment as fractions of the way from one anchor to the next.
IMGRECTIFY_CERTIFIED_LANES inline __m256d LowFractions() { return _mm256_setr_pd(0.0 / 8, 1.0 / 8, 2.0 / 8, 3.0 / 8); }
IMGRECTIFY_CERTIFIED_LANES inline __m256d HighFractions() { return _mm256_setr_pd(4.0 / 8, 5.0 / 8, 6.0 / 8, 7.0 / 8); }

// One axis of four columns: their truncated and rounded positions, and all ones in the 64-bit
// lanes where the position is certain on this axis.
struct TAxisLanes {
    __m128i truncated;
    __m128i rounded;
    __m256i certain;
};

// Plain multiplications and additions: no fused multiply-add, as everywhere in the proof.
IMGRECTIFY_CERTIFIED_LANES inline TAxisLanes InterpolateAxis(double from, double to, __m256d fractions,
                                                             double tolerance) {
    // Rounding in the current mode (to nearest) as the shifted sums of the portable kernel do, in
    // one instruction: for |s| < 2^51 the same integers, and a distance that differs at most in
    // the sign of a zero, which the absolute value drops.
    const __m256d s = _mm256_add_pd(_mm256_set1_pd(from), _mm256_mul_pd(_mm256_set1_pd(to - from), fractions));
    const __m256d twice = _mm256_add_pd(s, s);
    const __m256d distance = _mm256_sub_pd(twice, _mm256_round_pd(twice, _MM_FROUND_CUR_DIRECTION));
    const __m256d magnitude =
        _mm256_andnot_pd(_mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MIN)), distance);
    // |d| > T exactly when |d| - T > 0, the portable kernel's test: the difference of two finite
    // doubles has the sign of the exact difference and is zero only when they are equal.
    return {_mm256_cvttpd_epi32(s), _mm256_cvtpd_epi32(s),
            _mm256_castpd_si256(_mm256_cmp_pd(magnitude, _mm256_set1_pd(tolerance), _CMP_GT_OQ))};
}

// The same positions of eight columns in 16.16 fixed point, for positions in [0, 2^15), as
// sampling inside the source needs. S = rint(2^16 s~), for the s~ above: 2^16 s~ is the same
// interpolation of the anchors times 2^16, which is exact in double, and the conversion adds at
// most 1/2, so the fixed position S / 2^16 lies within 2^-17 of s~ (plus far below 2^-40 should
// a product underflow). A column is certain here when t' = 2 S / 2^16 lies farther than
// T + 2^-16 from every integer: then t = 2 s~ lies farther than T, so the column is certain
// above too, and s~ and S / 2^16 share the open half-interval between multiples of 1/2 they
// lie in, so that rounding S / 2^16 (ties cannot occur there) and truncating it, which for
// positive positions is its floor, give s~'s rounded and truncated positions.
struct TFixedLanes {
    __m256i truncated;
    __m256i rounded;
    __m256i certain;  // all ones where certain on this axis
};

// The tolerance of the test above in units of 2^-16, rounded up, for a tolerance T < 1.
inline int32_t FixedTolerance(double tolerance) { return static_cast<int32_t>(tolerance * 0x1p16) + 2; }

// One segment from 2^16 times its first anchor and 2^16 times the difference of its two anchors
// (FixedSteps), in every lane.
IMGRECTIFY_CERTIFIED_LANES inline TFixedLanes InterpolateAxisFixed(__m256d start, __m256d step, int32_t tolerance) {
    const __m128i low = _mm256_cvtpd_epi32(_mm256_add_pd(start, _mm256_mul_pd(step, LowFractions())));
    const __m128i high = _mm256_cvtpd_epi32(_mm256_add_pd(start, _mm256_mul_pd(step, HighFractions())));
    const __m256i fixed = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    // The fraction of t' in units of 2^-16 (the bits above it may wrap), and its distance from
    // the nearest integer.
    const __m256i fraction = _mm256_and_si256(_mm256_add_epi32(fixed, fixed), _mm256_set1_epi32(0xFFFF));
    const __m256i distance = _mm256_min_epi32(fraction, _mm256_sub_epi32(_mm256_set1_epi32(0x10000), fraction));
    return {_mm256_srai_epi32(fixed, 16), _mm256_srai_epi32(_mm256_add_epi32(fixed, _mm256_set1_epi32(0x8000)), 16),
            _mm256_cmpgt_epi32(distance, _mm256_set1_epi32(tolerance))};
}

// 2^16 anchor[m] and 2^16 (anchor[m + 1] - anchor[m]) for the segments m = 0 .. segments - 1.
IMGRECTIFY_CERTIFIED_LANES inline void FixedSteps(const double* anchors, int segments, double* start, double* step) {
    const __m256d scale = _mm256_set1_pd(0x1p16);
    int m = 0;
    for (; m + 4 <= segments; m += 4) {
        const __m256d from = _mm256_loadu_pd(anchors + m);
        const __m256d to = _mm256_loadu_pd(anchors + m + 1);
        _mm256_storeu_pd(start + m, _mm256_mul_pd(from, scale));
        _mm256_storeu_pd(step + m, _mm256_mul_pd(_mm256_sub_pd(to, from), scale));
    }
    for (; m < segments; ++m) {
        start[m] = anchors[m] * 0x1p16;
        step[m] = (anchors[m + 1] - anchors[m]) * 0x1p16;
    }
}

}  // namespace imgrectify

#endif
