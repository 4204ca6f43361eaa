#pragma once
// The PNG a general image library writes when asked for compression level 7: libpng with its
// default filter choice (every filter tried on each row, the one with the smallest sum of
// absolute differences kept), zlib level 7 with its default window, memory and strategy, one
// deflate stream on one thread. The peer the save benchmark measures our PNG writer against.
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify::bench {

// A pf24bit picture as such a PNG file's bytes.
std::vector<uint8_t> PeerPng(const TBitmap& picture);

}  // namespace imgrectify::bench
