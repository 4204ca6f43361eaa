#pragma once
// The layout of a HEIF (or AVIF) file whose primary image is a grid of tiles, read from the
// file's boxes before anything is decoded: the libheif of this system composes a grid without
// telling its layout first, and it makes the whole claimed picture even where no tile lands.
#include <cstdint>
#include <optional>

#include "picture/Codecs.h"

namespace imgrectify {

// More tiles than any camera writes; libheif's work grows with the square of their number.
inline constexpr int64_t kMaxHeifTiles = 1024;

struct THeifGrid {
    int rows = 0;
    int columns = 0;
    uint32_t width = 0;   // of the picture the grid claims
    uint32_t height = 0;
    // The smallest tile's size, when every tile states one.
    std::optional<uint32_t> tileWidth;
    std::optional<uint32_t> tileHeight;
};

// The primary image's grid, or nothing when it is no grid or its boxes cannot be read (libheif
// then judges the file).
std::optional<THeifGrid> PrimaryHeifGrid(TFileBytes file);

// Throws Error (HeifTooManyTiles, HeifGridNotCovered) for a primary grid of more than
// kMaxHeifTiles tiles or one its tiles do not cover.
void CheckHeifGrid(TFileBytes file);

}  // namespace imgrectify
