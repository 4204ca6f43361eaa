#include "engine/DirectPixels.h"

#include <cstring>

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

// One segment of pixels as vector lanes (GCC's vector extensions, lowered to whatever width each
// variant has). Tests are written with shifts and masks: comparisons of whole vectors do not
// vectorise in every variant.
using TLanes32 = int32_t __attribute__((vector_size(kSegmentColumns * sizeof(int32_t))));
using TLanesU32 = uint32_t __attribute__((vector_size(kSegmentColumns * sizeof(uint32_t))));
using TLanes64 = int64_t __attribute__((vector_size(kSegmentColumns * sizeof(int64_t))));
using TLanesU64 = uint64_t __attribute__((vector_size(kSegmentColumns * sizeof(uint64_t))));

// Compiled once per instruction set (InstructionSet.h).
__attribute__((always_inline)) inline int LocateChunkBody(const TDirectLayout& layout, const uint8_t* pixels,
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

}  // namespace

IMGRECTIFY_KERNEL(int, LocateChunk,
                  (const TDirectLayout& layout, const uint8_t* pixels, const TChunkPositions& positions,
                   int count, TChunkAddresses& out),
                  (layout, pixels, positions, count, out))

}  // namespace imgrectify
