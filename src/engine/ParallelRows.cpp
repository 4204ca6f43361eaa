#include "engine/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace imgrectify {

namespace {

// Rows handed out at a time: few enough to balance the threads, enough to keep the handing out
// off the profile.
constexpr int32_t kRowsPerClaim = 4;

// The first failure one thread met.
struct TRowFailure {
    int32_t row = INT32_MAX;
    std::exception_ptr error;
};

class TRowDispenser {
public:
    TRowDispenser(int32_t height, const std::function<void(int32_t)>& doRow)
        : height_(height), doRow_(doRow) {}

    // Works until the rows run out or a row at or before the current claim has failed.
    void Work(TRowFailure& failure) {
        for (;;) {
            const int32_t first = next_.fetch_add(kRowsPerClaim, std::memory_order_relaxed);
            if (first >= height_) return;
            const int32_t end = std::min(height_, first + kRowsPerClaim);
            for (int32_t j = first; j < end; ++j) {
                // Claims grow, so once one row lies beyond a failure every later one does too.
                if (j > firstFailure_.load(std::memory_order_relaxed)) return;
                try {
                    doRow_(j);
                } catch (...) {
                    failure = {j, std::current_exception()};
                    int32_t seen = firstFailure_.load(std::memory_order_relaxed);
                    while (j < seen && !firstFailure_.compare_exchange_weak(seen, j)) {
                    }
                    return;
                }
            }
        }
    }

private:
    const int32_t height_;
    const std::function<void(int32_t)>& doRow_;
    std::atomic<int32_t> next_{0};
    std::atomic<int32_t> firstFailure_{INT32_MAX};
};

// Joins the helper threads on every way out.
class TJoiner {
public:
    explicit TJoiner(std::vector<std::thread>& threads) : threads_(threads) {}
    ~TJoiner() {
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }
    TJoiner(const TJoiner&) = delete;
    TJoiner& operator=(const TJoiner&) = delete;

private:
    std::vector<std::thread>& threads_;
};

}  // namespace

int RowThreadCount(int requested, int32_t width, int32_t height) {
    int threads = requested;
    if (threads <= 0) {
        const int64_t pixels = int64_t{width} * height;
        const int hardware = static_cast<int>(std::thread::hardware_concurrency());
        threads = pixels < kSingleThreadPixels ? 1 : std::clamp(hardware, 1, kMaxRowThreads);
    }
    return std::max(1, static_cast<int>(std::min<int64_t>(threads, height)));
}

void ForEachRow(int32_t height, int threads, const std::function<void(int32_t)>& doRow,
                const std::function<void(int32_t)>& clearRow) {
    if (threads <= 1) {
        for (int32_t j = 0; j < height; ++j) doRow(j);
        return;
    }
    TRowDispenser dispenser(height, doRow);
    std::vector<TRowFailure> failures(static_cast<size_t>(threads));
    {
        std::vector<std::thread> helpers;
        helpers.reserve(failures.size() - 1);
        TJoiner joiner(helpers);
        for (size_t t = 1; t < failures.size(); ++t) {
            try {
                helpers.emplace_back([&dispenser, &failure = failures[t]] { dispenser.Work(failure); });
            } catch (const std::system_error&) {
                break;  // the threads there are share the rows
            }
        }
        dispenser.Work(failures[0]);
    }
    const auto first = std::min_element(failures.begin(), failures.end(),
                                        [](const TRowFailure& a, const TRowFailure& b) { return a.row < b.row; });
    if (!first->error) return;
    for (int32_t j = first->row + 1; j < height; ++j) clearRow(j);
    std::rethrow_exception(first->error);
}

}  // namespace imgrectify
