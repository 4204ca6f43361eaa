#pragma once
// A zlib stream made from a whole buffer at once by libdeflate: at the same level several times
// quicker than zlib's streaming deflate, and about as small (0.9% smaller on a photo's
// Sub-filtered rows, 0.3% larger on text-like data). It cannot be cut into pieces deflated apart
// (each call ends its stream with a last block, and takes no preset dictionary), so it runs on
// one thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgrectify {

// The zlib stream of data at the level (1-9; the header's FLEVEL as zlib sets it for the same
// level). Throws std::bad_alloc when libdeflate or the buffer cannot get memory.
std::vector<uint8_t> WholeZlibStream(const uint8_t* data, size_t size, int level);

}  // namespace imgrectify
