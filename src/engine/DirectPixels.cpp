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
// Offset of (x, y) and its outside mask; outside samples load the picture's first pixel.
inline void Locate(const TDirectLayout& l, int32_t x, int32_t y, int32_t& offset, uint32_t& white) {
    const bool inside = (static_cast<uint32_t>(x) < l.width) & (static_cast<uint32_t>(y) < l.height);
    offset = inside ? y * l.stride + x * l.bytesPerPixel : 0;
    white = inside ? 0 : 0xFFFFFF;
}
}  // namespace

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
void LocateChunk(const TDirectLayout& layout, const TChunkPositions& positions, int count, TChunkOffsets& out) {
    const TDirectLayout l = layout;
    for (int k = 0; k < count; ++k) {
        Locate(l, positions.xr[k], positions.yr[k], out.first[k], out.firstWhite[k]);
        Locate(l, positions.xt[k], positions.yt[k], out.second[k], out.secondWhite[k]);
        out.fast[k] = positions.certain[k] & (out.first[k] != l.unsafeOffset) & (out.second[k] != l.unsafeOffset);
    }
}

}  // namespace imgrectify
