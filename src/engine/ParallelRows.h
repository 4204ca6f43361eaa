#pragma once
// Splitting the rows of an output picture across threads, in bands of consecutive rows.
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

// Runs doBand(first, end) for the bands [0, n), [n, 2n), ... of rows 0..height-1
// (n = rowsPerBand, the last band possibly shorter) on `threads` threads, the calling one among
// them, bands handed out in increasing order. A doBand that throws must leave its rows as doing
// them one after the other would have: the rows before the failing one done, the failing one
// done up to where it failed, the rest untouched. The first band, in row order, that throws
// decides: the bands before it are completed, the rows after it handed to clearRow (which must
// not throw), whether or not any work was done on them, and its exception is rethrown. On a
// thread whose job can be given up (TStopScope), a band that starts after it was given up fails
// so, with TJobStopped.
void ForEachBand(int32_t height, int32_t rowsPerBand, int threads,
                 const std::function<void(int32_t, int32_t)>& doBand,
                 const std::function<void(int32_t)>& clearRow);

}  // namespace imgrectify
