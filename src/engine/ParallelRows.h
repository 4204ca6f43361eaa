#pragma once
// Splitting the rows of an output picture across threads.
#include <cstdint>
#include <functional>

namespace imgrectify {

// Hardware threads used at most, and the output size below which one thread does it all.
inline constexpr int kMaxRowThreads = 8;
inline constexpr int64_t kSingleThreadPixels = int64_t{1} << 18;

// Threads for an output of width x height when the caller asks for `requested`: 0 asks for the
// automatic choice (one thread for small outputs, else the hardware's threads up to
// kMaxRowThreads); a positive count is taken as it is. Never more threads than rows.
int RowThreadCount(int requested, int32_t width, int32_t height);

// Runs doRow(j) for every row j = 0..height-1 on `threads` threads (the calling one among them),
// rows handed out in increasing order. An exception ends the work at the first row, in row order,
// whose doRow throws; rows after it are then handed to clearRow (which must not throw), so that
// exactly the work of the rows before it and the part of that row done before the throw remains,
// as a single thread would have left it; then that exception is rethrown. Threads working on
// earlier rows finish them first, since one of them may fail earlier in row order.
void ForEachRow(int32_t height, int threads, const std::function<void(int32_t)>& doRow,
                const std::function<void(int32_t)>& clearRow);

}  // namespace imgrectify
