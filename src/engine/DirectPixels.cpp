#include "engine/DirectPixels.h"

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

// Offset of (x, y), or -1 outside the source.
inline int32_t Offset(const TDirectLayout& l, int32_t x, int32_t y) {
    const bool inside = (static_cast<uint32_t>(x) < l.width) & (static_cast<uint32_t>(y) < l.height);
    return inside ? y * l.stride + x * l.bytesPerPixel : -1;
}

// a when condition holds, else b, without a branch.
inline uint64_t Choose(bool condition, uint64_t a, uint64_t b) {
    const uint64_t mask = 0 - static_cast<uint64_t>(condition);
    return (a & mask) | (b & ~mask);
}

}  // namespace

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
int LocateChunk(const TDirectLayout& layout, const uint8_t* pixels, const TChunkPositions& positions, int count,
                TChunkAddresses& out) {
    const TDirectLayout l = layout;
    int32_t first[kChunkColumns];
    int32_t second[kChunkColumns];
    int careful = 0;
    for (int k = 0; k < count; ++k) {
        const int32_t a = Offset(l, positions.xr[k], positions.yr[k]);
        const int32_t b = Offset(l, positions.xt[k], positions.yt[k]);
        const bool fast = positions.certain[k] & (a != l.unsafeOffset) & (b != l.unsafeOffset);
        first[k] = fast ? a : -1;
        second[k] = fast ? b : -1;
        out.fast[k] = fast;
        careful += !fast;
    }
    const uint64_t base = reinterpret_cast<uintptr_t>(pixels);
    const uint64_t white = reinterpret_cast<uintptr_t>(kWhitePixel);
    for (int k = 0; k < count; ++k) {
        out.first[k] = Choose(first[k] >= 0, base + static_cast<uint64_t>(first[k]), white);
        out.second[k] = Choose(second[k] >= 0, base + static_cast<uint64_t>(second[k]), white);
    }
    return careful;
}

}  // namespace imgrectify
