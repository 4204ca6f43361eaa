#pragma once
// A zlib stream made from a whole buffer at once by libdeflate: at the same level several times
// quicker than zlib's streaming deflate on one thread, and a little smaller. It cannot be cut
// into pieces deflated apart (each call ends its stream), so it runs on one thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgrectify {

// The zlib stream of data at the level (1-12; the header's FLEVEL as zlib sets it for the same
// level). Throws std::bad_alloc when libdeflate or the buffer cannot get memory.
std::vector<uint8_t> WholeZlibStream(const uint8_t* data, size_t size, int level);

}  // namespace imgrectify
