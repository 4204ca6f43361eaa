#pragma once
// A zlib stream compressed on several threads, as parallel gzip tools do: the data is cut into
// blocks, each deflated on its own with the previous block's last 32 KiB as its dictionary and
// ended on a byte boundary (sync flush), the last one finished; the pieces are joined under one
// zlib header and the Adler-32 of the whole. Any inflater reads it as one stream.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgrectify {

// Default block: large enough that the sync-flush markers and dictionary restarts cost well
// under a thousandth of the output.
inline constexpr size_t kDeflateBlockSize = size_t{1} << 20;

// The zlib stream of data at the level (zlib's default window, memory level and strategy), on up
// to `threads` threads (at least one). Throws std::bad_alloc when zlib or a buffer cannot get
// memory.
std::vector<uint8_t> ParallelZlibStream(const uint8_t* data, size_t size, int level, int threads,
                                        size_t blockSize = kDeflateBlockSize);

}  // namespace imgrectify
