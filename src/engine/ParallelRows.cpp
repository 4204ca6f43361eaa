#include "engine/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "ork/StopRequest.h"

namespace imgrectify {

namespace {

// The first failure one thread met.
struct TBandFailure {
    int32_t band = INT32_MAX;
    std::exception_ptr error;
};

class TBandDispenser {
public:
    TBandDispenser(int32_t height, int32_t rowsPerBand, const std::function<void(int32_t, int32_t)>& doBand)
        : height_(height), rowsPerBand_(rowsPerBand), doBand_(doBand) {}

    int32_t BandEnd(int32_t band) const {
        return static_cast<int32_t>(std::min<int64_t>(height_, (int64_t{band} + 1) * rowsPerBand_));
    }

    // Works until the bands run out or a band before the next one has failed.
    void Work(TBandFailure& failure) {
        for (;;) {
            const int32_t band = next_.fetch_add(1, std::memory_order_relaxed);
            if (int64_t{band} * rowsPerBand_ >= height_) return;
            // Bands are handed out in increasing order, so once one lies beyond a failure every
            // later one does too.
            if (band > firstFailure_.load(std::memory_order_relaxed)) return;
            try {
                doBand_(band * rowsPerBand_, BandEnd(band));
            } catch (...) {
                failure = {band, std::current_exception()};
                int32_t seen = firstFailure_.load(std::memory_order_relaxed);
                while (band < seen && !firstFailure_.compare_exchange_weak(seen, band)) {
                }
                return;
            }
        }
    }

private:
    const int32_t height_;
    const int32_t rowsPerBand_;
    const std::function<void(int32_t, int32_t)>& doBand_;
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

void ForEachBand(int32_t height, int32_t rowsPerBand, int threads,
                 const std::function<void(int32_t, int32_t)>& work,
                 const std::function<void(int32_t)>& clearRow) {
    rowsPerBand = std::max(rowsPerBand, 1);
    // A job given up stops at its next band, as if that band had failed at its first row.
    const std::function<bool()> givenUp = StopCheckOfThisThread();
    const std::function<void(int32_t, int32_t)> doBand = [&](int32_t first, int32_t end) {
        if (givenUp && givenUp()) throw TJobStopped();
        work(first, end);
    };
    if (threads <= 1) {
        for (int32_t first = 0; first < height; first += rowsPerBand) {
            const auto end = static_cast<int32_t>(std::min<int64_t>(height, int64_t{first} + rowsPerBand));
            try {
                doBand(first, end);
            } catch (...) {
                for (int32_t j = end; j < height; ++j) clearRow(j);
                throw;
            }
        }
        return;
    }
    TBandDispenser dispenser(height, rowsPerBand, doBand);
    std::vector<TBandFailure> failures(static_cast<size_t>(threads));
    {
        std::vector<std::thread> helpers;
        helpers.reserve(failures.size() - 1);
        TJoiner joiner(helpers);
        for (size_t t = 1; t < failures.size(); ++t) {
            try {
                helpers.emplace_back([&dispenser, &failure = failures[t]] { dispenser.Work(failure); });
            } catch (const std::system_error&) {
                break;  // the threads there are share the bands
            }
        }
        dispenser.Work(failures[0]);
    }
    const auto first = std::min_element(failures.begin(), failures.end(),
                                        [](const TBandFailure& a, const TBandFailure& b) { return a.band < b.band; });
    if (!first->error) return;
    for (int32_t j = dispenser.BandEnd(first->band); j < height; ++j) clearRow(j);
    std::rethrow_exception(first->error);
}

}  // namespace imgrectify
