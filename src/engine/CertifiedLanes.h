#pragma once
// The certified interpolation of one axis between two anchors (CertifiedMapping.cpp, steps 5 and
// 6) in AVX2, four columns to a vector. Shared by the kernel that stores a chunk's positions and
// the one that samples at them straight away, so that both call the same pixels certain.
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

}  // namespace imgrectify

#endif
