#pragma once
// Colour of a BGR picture between pixel centres, by bilinear interpolation.
#include <opencv2/core.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imgrectify::detect {

#if defined(__SSE2__)
// A pixel's three bytes as floats, the fourth lane zero.
inline __m128 PixelFloats(const uint8_t* pixel) {
    const int packed = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(packed);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}
#endif

// False (and c untouched) when q lies outside the picture's pixel centres.
inline bool SampleColor(const cv::Mat& bgr, cv::Point2d q, cv::Vec3f& c) {
    if (!(q.x >= 0 && q.y >= 0 && q.x <= bgr.cols - 1 && q.y <= bgr.rows - 1)) return false;
    const int x0 = std::min(static_cast<int>(q.x), bgr.cols - 2 < 0 ? 0 : bgr.cols - 2);
    const int y0 = std::min(static_cast<int>(q.y), bgr.rows - 2 < 0 ? 0 : bgr.rows - 2);
    const int x1 = std::min(x0 + 1, bgr.cols - 1);
    const int y1 = std::min(y0 + 1, bgr.rows - 1);
    const float fx = static_cast<float>(q.x - x0);
    const float fy = static_cast<float>(q.y - y0);
    const uint8_t* r0 = bgr.ptr<uint8_t>(y0);
    const uint8_t* r1 = bgr.ptr<uint8_t>(y1);
#if defined(__SSE2__)
    // The three channels at once: the same float operations as the loop below, in four lanes.
    const __m128 a = PixelFloats(r0 + 3 * x0), b = PixelFloats(r0 + 3 * x1);
    const __m128 d = PixelFloats(r1 + 3 * x0), e = PixelFloats(r1 + 3 * x1);
    const __m128 across = _mm_set1_ps(fx);
    const __m128 top = _mm_add_ps(a, _mm_mul_ps(across, _mm_sub_ps(b, a)));
    const __m128 bottom = _mm_add_ps(d, _mm_mul_ps(across, _mm_sub_ps(e, d)));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_add_ps(top, _mm_mul_ps(_mm_set1_ps(fy), _mm_sub_ps(bottom, top))));
    c = cv::Vec3f(lanes[0], lanes[1], lanes[2]);
#else
    for (int k = 0; k < 3; ++k) {
        const float top = r0[3 * x0 + k] + fx * (r0[3 * x1 + k] - r0[3 * x0 + k]);
        const float bottom = r1[3 * x0 + k] + fx * (r1[3 * x1 + k] - r1[3 * x0 + k]);
        c[k] = top + fy * (bottom - top);
    }
#endif
    return true;
}

// Luminance-like weight of the channels, so that colour differences count a little less than
// brightness differences but still count.
inline float Brightness(const cv::Vec3f& c) { return 0.114f * c[0] + 0.587f * c[1] + 0.299f * c[2]; }

}  // namespace imgrectify::detect
