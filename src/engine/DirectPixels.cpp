#include "engine/DirectPixels.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/CertifiedLanes.h"
#include "engine/InstructionSet.h"
#include "picture/Bitmap.h"

namespace imgrectify {

TDirectLayout DirectLayoutOf(const TBitmap& source) {
    TDirectLayout layout;
    layout.width = static_cast<uint32_t>(source.Width());
    layout.height = static_cast<uint32_t>(source.Height());
    layout.bytesPerPixel = BitsPerPixel(source.PixelFormat()) / 8;
    layout.stride = static_cast<int32_t>(source.Stride());
    if (layout.width > 0 && layout.height > 0 && layout.bytesPerPixel == 3 &&
        source.Stride() == 3 * static_cast<size_t>(layout.width))
        layout.unsafeOffset = static_cast<int32_t>(source.ByteCount() - 3);
    return layout;
}

namespace {

alignas(4) constexpr uint8_t kWhitePixel[4] = {0xFF, 0xFF, 0xFF, 0};

// Chunks inside sources narrower and lower than this are located in 16.16 fixed point
// (CertifiedLanes.h), whose positions must stay below 2^15.
constexpr uint32_t kLargestInsideSide = 1u << 15;

// One segment of pixels as vector lanes (GCC's vector extensions, lowered to whatever width each
// variant has). Tests are written with shifts and masks: comparisons of whole vectors do not
// vectorise in every variant.
using TLanes32 = int32_t __attribute__((vector_size(kSegmentColumns * sizeof(int32_t))));
using TLanesU32 = uint32_t __attribute__((vector_size(kSegmentColumns * sizeof(uint32_t))));
using TLanes64 = int64_t __attribute__((vector_size(kSegmentColumns * sizeof(int64_t))));
using TLanesU64 = uint64_t __attribute__((vector_size(kSegmentColumns * sizeof(uint64_t))));

// Compiled once per instruction set (InstructionSet.h).
__attribute__((always_inline)) inline int LocateChunkVectorsBody(const TDirectLayout& layout, const uint8_t* pixels,
                                                          const TChunkPositions& positions, int count,
                                                          TChunkAddresses& out) {
    const int32_t lastX = static_cast<int32_t>(layout.width) - 1;
    const int32_t lastY = static_cast<int32_t>(layout.height) - 1;
    const auto stride = static_cast<uint32_t>(layout.stride);
    const auto bytesPerPixel = static_cast<uint32_t>(layout.bytesPerPixel);
    const auto unsafe = static_cast<uint32_t>(layout.unsafeOffset);
    const uint64_t base = reinterpret_cast<uintptr_t>(pixels);
    const uint64_t white = reinterpret_cast<uintptr_t>(kWhitePixel);
    TLanes32 careful{};
    for (int p = 0; p < count; p += kSegmentColumns) {
        TLanes32 xr, xt, yr, yt, certain;
        std::memcpy(&xr, positions.xr + p, sizeof xr);
        std::memcpy(&xt, positions.xt + p, sizeof xt);
        std::memcpy(&yr, positions.yr + p, sizeof yr);
        std::memcpy(&yt, positions.yt + p, sizeof yt);
        std::memcpy(&certain, positions.certain + p, sizeof certain);
        // -1 where 0 <= x <= lastX and 0 <= y <= lastY, else 0 (|x|, |y| < 2^30: no overflow).
        const TLanes32 insideR = ~((xr | (lastX - xr) | yr | (lastY - yr)) >> 31);
        const TLanes32 insideT = ~((xt | (lastX - xt) | yt | (lastY - yt)) >> 31);
        // Offsets in unsigned lanes: outside the picture they wrap and are not used.
        const TLanesU32 offR = (TLanesU32)yr * stride + (TLanesU32)xr * bytesPerPixel;
        const TLanesU32 offT = (TLanesU32)yt * stride + (TLanesU32)xt * bytesPerPixel;
        // -1 where an offset differs from the unsafe one.
        const TLanesU32 diffR = offR ^ unsafe;
        const TLanesU32 diffT = offT ^ unsafe;
        const TLanes32 safe = (TLanes32)((diffR | (0 - diffR)) & (diffT | (0 - diffT))) >> 31;
        const TLanes32 fast = (0 - certain) & safe;  // -1 or 0
        const TLanesU64 useR = (TLanesU64)__builtin_convertvector(fast & insideR, TLanes64);
        const TLanesU64 useT = (TLanesU64)__builtin_convertvector(fast & insideT, TLanes64);
        const TLanesU64 addressR = base + (TLanesU64)__builtin_convertvector((TLanes32)offR, TLanes64);
        const TLanesU64 addressT = base + (TLanesU64)__builtin_convertvector((TLanes32)offT, TLanes64);
        const TLanesU64 first = (addressR & useR) | (white & ~useR);
        const TLanesU64 second = (addressT & useT) | (white & ~useT);
        std::memcpy(out.first + p, &first, sizeof first);
        std::memcpy(out.second + p, &second, sizeof second);
        const TLanes32 fastBit = fast & 1;
        std::memcpy(out.fast + p, &fastBit, sizeof fastBit);
        careful += 1 - fastBit;
    }
    int total = 0;
    for (int k = 0; k < kSegmentColumns; ++k) total += careful[k];
    return total;
}

IMGRECTIFY_KERNEL(int, LocateChunkVectors,
                  (const TDirectLayout& layout, const uint8_t* pixels, const TChunkPositions& positions,
                   int count, TChunkAddresses& out),
                  (layout, pixels, positions, count, out))

#if defined(__x86_64__)
// The same arithmetic in AVX2 written out lane group by lane group: the generic vectors above,
// eight 64-bit lanes wide, spill to the stack on a processor with sixteen 256-bit registers.
#define IMGRECTIFY_AVX2 IMGRECTIFY_CERTIFIED_LANES

IMGRECTIFY_AVX2 inline __m256i Lanes(const int32_t* lanes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
}

// All ones where 0 <= x <= lastX and 0 <= y <= lastY (|x|, |y| < 2^30: no overflow).
IMGRECTIFY_AVX2 inline __m256i Inside(__m256i x, __m256i y, __m256i lastX, __m256i lastY) {
    const __m256i any = _mm256_or_si256(_mm256_or_si256(x, _mm256_sub_epi32(lastX, x)),
                                        _mm256_or_si256(y, _mm256_sub_epi32(lastY, y)));
    return _mm256_cmpgt_epi32(any, _mm256_set1_epi32(-1));
}

// Offsets wrap outside the picture, where they are not used.
IMGRECTIFY_AVX2 inline __m256i Offset(__m256i x, __m256i y, __m256i stride, __m256i bytesPerPixel) {
    return _mm256_add_epi32(_mm256_mullo_epi32(y, stride), _mm256_mullo_epi32(x, bytesPerPixel));
}

// base + offset where use is all ones, else white, for eight lanes into out[0..7]. Used offsets
// are below 2^30, so widening them without their sign changes nothing.
IMGRECTIFY_AVX2 inline void StoreAddresses(__m256i offset, __m256i use, __m256i base, __m256i white,
                                           uint64_t* out) {
    const auto widened = [&](__m128i offsets, __m128i uses) IMGRECTIFY_AVX2 {
        return _mm256_blendv_epi8(white, _mm256_add_epi64(base, _mm256_cvtepu32_epi64(offsets)),
                                  _mm256_cvtepi32_epi64(uses));
    };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        widened(_mm256_castsi256_si128(offset), _mm256_castsi256_si128(use)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4),
                        widened(_mm256_extracti128_si256(offset, 1), _mm256_extracti128_si256(use, 1)));
}

IMGRECTIFY_AVX2 int LocateChunkAvx2(const TDirectLayout& layout, const uint8_t* pixels,
                                    const TChunkPositions& positions, int count, TChunkAddresses& out) {
    const __m256i lastX = _mm256_set1_epi32(static_cast<int32_t>(layout.width) - 1);
    const __m256i lastY = _mm256_set1_epi32(static_cast<int32_t>(layout.height) - 1);
    const __m256i stride = _mm256_set1_epi32(layout.stride);
    const __m256i bytesPerPixel = _mm256_set1_epi32(layout.bytesPerPixel);
    const __m256i unsafe = _mm256_set1_epi32(layout.unsafeOffset);
    const __m256i base = _mm256_set1_epi64x(static_cast<int64_t>(reinterpret_cast<uintptr_t>(pixels)));
    const __m256i white = _mm256_set1_epi64x(static_cast<int64_t>(reinterpret_cast<uintptr_t>(kWhitePixel)));
    const __m256i one = _mm256_set1_epi32(1);
    __m256i careful = _mm256_setzero_si256();
    for (int p = 0; p < count; p += kSegmentColumns) {
        const __m256i xr = Lanes(positions.xr + p), xt = Lanes(positions.xt + p);
        const __m256i yr = Lanes(positions.yr + p), yt = Lanes(positions.yt + p);
        const __m256i offR = Offset(xr, yr, stride, bytesPerPixel), offT = Offset(xt, yt, stride, bytesPerPixel);
        const __m256i slow =
            _mm256_or_si256(_mm256_cmpeq_epi32(Lanes(positions.certain + p), _mm256_setzero_si256()),
                            _mm256_or_si256(_mm256_cmpeq_epi32(offR, unsafe), _mm256_cmpeq_epi32(offT, unsafe)));
        StoreAddresses(offR, _mm256_andnot_si256(slow, Inside(xr, yr, lastX, lastY)), base, white, out.first + p);
        StoreAddresses(offT, _mm256_andnot_si256(slow, Inside(xt, yt, lastX, lastY)), base, white, out.second + p);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.fast + p), _mm256_andnot_si256(slow, one));
        careful = _mm256_add_epi32(careful, _mm256_and_si256(slow, one));
    }
    alignas(32) int32_t lanes[kSegmentColumns];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), careful);
    int total = 0;
    for (int32_t lane : lanes) total += lane;
    return total;
}

IMGRECTIFY_AVX2 inline __m256i Samples(const uint64_t* addresses) {
    const auto at = [addresses](int k) {
        int32_t c;
        std::memcpy(&c, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(addresses[k])), 4);
        return c;
    };
    return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// The average of eight pixels' two samples as DirectColor gives it, their 24 bytes of blue,
// green and red in a row from byte 0.
IMGRECTIFY_AVX2 inline __m256i AveragedBytes(__m256i a, __m256i b) {
    // Blue, green and red of each pixel together: twelve bytes in each half, then 24 in a row.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                          6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i halves = _mm256_set1_epi8(0x7F);
    const __m256i average = _mm256_add_epi32(
        _mm256_and_si256(a, b), _mm256_and_si256(_mm256_srli_epi32(_mm256_xor_si256(a, b), 1), halves));
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(average, pack), join);
}

// The 24 bytes AveragedBytes gives, written from out.
IMGRECTIFY_AVX2 inline void StoreSegment(__m256i bytes, uint8_t* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
}

IMGRECTIFY_AVX2 void EmitFastSegmentsAvx2(const TChunkAddresses& addresses, int segments, uint8_t* out) {
    for (int m = 0; m < segments; ++m, out += 3 * kSegmentColumns) {
        const __m256i bytes = AveragedBytes(Samples(addresses.first + kSegmentColumns * m),
                                            Samples(addresses.second + kSegmentColumns * m));
        StoreSegment(bytes, out);
    }
}

// Asks the cache for the bytes at lanes 0 and 4 of eight offsets: one output row's positions run
// diagonally through the source, a pattern the hardware prefetchers do not foresee, and a cache
// line holds more than four consecutive samples of a source row.
IMGRECTIFY_AVX2 inline void PrefetchEveryFourth(const uint8_t* pixels, __m256i offsets) {
    const auto at = [pixels](__m128i lanes) {
        return reinterpret_cast<const char*>(pixels + static_cast<uint32_t>(_mm_cvtsi128_si32(lanes)));
    };
    _mm_prefetch(at(_mm256_castsi256_si128(offsets)), _MM_HINT_T0);
    _mm_prefetch(at(_mm256_extracti128_si256(offsets, 1)), _MM_HINT_T0);
}

IMGRECTIFY_AVX2 void LocateInsideChunkAvx2(const TDirectLayout& layout, const uint8_t* pixels,
                                           const TChunkAnchors& anchors, int count, TInsideOffsets& out) {
    static_assert(kSegmentColumns == 8);
    const __m256i stride = _mm256_set1_epi32(layout.stride);
    const __m256i bytesPerPixel = _mm256_set1_epi32(layout.bytesPerPixel);
    const int32_t toleranceX = FixedTolerance(anchors.toleranceX);
    const int32_t toleranceY = FixedTolerance(anchors.toleranceY);
    const int segments = SegmentsOf(count);
    double startX[kMostAnchors], stepX[kMostAnchors], startY[kMostAnchors], stepY[kMostAnchors];
    FixedSteps(anchors.x, segments, startX, stepX);
    FixedSteps(anchors.y, segments, startY, stepY);
    for (int m = 0; m < segments; ++m) {
        const TFixedLanes x =
            InterpolateAxisFixed(_mm256_broadcast_sd(startX + m), _mm256_broadcast_sd(stepX + m), toleranceX);
        const TFixedLanes y =
            InterpolateAxisFixed(_mm256_broadcast_sd(startY + m), _mm256_broadcast_sd(stepY + m), toleranceY);
        const __m256i first = Offset(x.rounded, y.rounded, stride, bytesPerPixel);
        const __m256i second = Offset(x.truncated, y.truncated, stride, bytesPerPixel);
        const int p = kSegmentColumns * m;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.first + p), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.second + p), second);
        PrefetchEveryFourth(pixels, first);
        PrefetchEveryFourth(pixels, second);
        out.certain[m] = static_cast<uint8_t>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(x.certain, y.certain))));
    }
    out.certain[segments - 1] |= static_cast<uint8_t>(0xFF << (count - kSegmentColumns * (segments - 1)));
    std::memset(out.certain + segments, 0xFF, sizeof out.certain - static_cast<size_t>(segments));
}

IMGRECTIFY_AVX2 inline __m256i Samples(const uint8_t* pixels, const uint32_t* offsets) {
    const auto at = [pixels, offsets](int k) {
        int32_t c;
        std::memcpy(&c, pixels + offsets[k], 4);
        return c;
    };
    return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

IMGRECTIFY_AVX2 void EmitInsideChunkAvx2(const uint8_t* pixels, const TInsideOffsets& offsets, int count,
                                         uint8_t* out) {
    for (int p = 0; p < count; p += kSegmentColumns, out += 3 * kSegmentColumns) {
        const __m256i bytes = AveragedBytes(Samples(pixels, offsets.first + p), Samples(pixels, offsets.second + p));
        if (count - p >= kSegmentColumns) {
            StoreSegment(bytes, out);
        } else {
            alignas(32) uint8_t last[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(last), bytes);
            std::memcpy(out, last, 3 * static_cast<size_t>(count - p));
        }
    }
}

#undef IMGRECTIFY_AVX2
#endif

}  // namespace

bool EmitFastSegments(const TChunkAddresses& addresses, int segments, uint8_t* out) {
#if defined(__x86_64__)
    if (ActiveInstructionSet() == TInstructionSet::X86_64_V3) {
        EmitFastSegmentsAvx2(addresses, segments, out);
        return true;
    }
#endif
    return false;
}

int LocateChunk(const TDirectLayout& layout, const uint8_t* pixels, const TChunkPositions& positions, int count,
                TChunkAddresses& out) {
#if defined(__x86_64__)
    if (ActiveInstructionSet() == TInstructionSet::X86_64_V3)
        return LocateChunkAvx2(layout, pixels, positions, count, out);
#endif
    return LocateChunkVectors(layout, pixels, positions, count, out);
}

bool LiesInside(const TDirectLayout& layout, const TChunkAnchors& anchors, int count) {
    if (layout.width >= kLargestInsideSide || layout.height >= kLargestInsideSide) return false;
    const int segments = SegmentsOf(count);
    const double lastX = static_cast<double>(layout.width) - 1;
    const double lastY = static_cast<double>(layout.height) - 1;
    const auto inside = [](double s, double last) { return s >= 2 && s <= last - 2; };
    return inside(anchors.x[0], lastX) && inside(anchors.x[segments], lastX) && inside(anchors.y[0], lastY) &&
           inside(anchors.y[segments], lastY);
}

bool CanLocateInside() {
#if defined(__x86_64__)
    return ActiveInstructionSet() >= TInstructionSet::X86_64_V3;
#else
    return false;
#endif
}

void LocateInsideChunk(const TDirectLayout& layout, const uint8_t* pixels, const TChunkAnchors& anchors, int count,
                       TInsideOffsets& out) {
#if defined(__x86_64__)
    LocateInsideChunkAvx2(layout, pixels, anchors, count, out);
#else
    (void)layout, (void)pixels, (void)anchors, (void)count, (void)out;
#endif
}

void EmitInsideChunk(const uint8_t* pixels, const TInsideOffsets& offsets, int count, uint8_t* out) {
#if defined(__x86_64__)
    EmitInsideChunkAvx2(pixels, offsets, count, out);
#else
    (void)pixels, (void)offsets, (void)count, (void)out;
#endif
}

}  // namespace imgrectify
