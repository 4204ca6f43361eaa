#include "cli/OrderedRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "picture/PictureMemory.h"

namespace imgrectify {

namespace {

// Jobs grouped by lane, each group in index order; groups in order of their first job so that
// early jobs start early and reports flow soon.
std::vector<std::vector<size_t>> GroupByLane(const std::vector<size_t>& lanes) {
    std::vector<std::vector<size_t>> groups;
    std::map<size_t, size_t> groupOfLane;
    for (size_t i = 0; i < lanes.size(); ++i) {
        const auto [it, added] = groupOfLane.try_emplace(lanes[i], groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

// Outcomes handed from the workers to the reporting thread.
class TOutcomeBoard {
public:
    explicit TOutcomeBoard(size_t count) : outcomes_(count) {}

    void Post(size_t index, std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            outcomes_[index] = std::move(failure);
        }
        ended_.notify_one();
    }

    std::exception_ptr WaitFor(size_t index) {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [&] { return outcomes_[index].has_value(); });
        return *outcomes_[index];
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::optional<std::exception_ptr>> outcomes_;
};

}  // namespace

unsigned HardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

std::vector<size_t> SeparateLanes(size_t jobs) {
    std::vector<size_t> lanes(jobs);
    for (size_t i = 0; i < jobs; ++i) lanes[i] = i;
    return lanes;
}

unsigned RunnerThreads(const std::vector<size_t>& lanes, unsigned maxThreads) {
    const size_t laneCount = std::set<size_t>(lanes.begin(), lanes.end()).size();
    return static_cast<unsigned>(std::min<size_t>(std::max(1u, maxThreads), laneCount));
}

void RunInOrder(const std::vector<size_t>& lanes, unsigned maxThreads,
                const std::function<void(size_t)>& work,
                const std::function<void(size_t, const std::exception_ptr&)>& report) {
    const std::vector<std::vector<size_t>> groups = GroupByLane(lanes);
    TOutcomeBoard board(lanes.size());
    TMemoryBudget budget(SharedPictureBudgetBytes());
    std::atomic<size_t> nextGroup = 0;
    auto worker = [&] {
        for (size_t g = nextGroup++; g < groups.size(); g = nextGroup++) {
            for (const size_t i : groups[g]) {
                std::exception_ptr failure;
                try {
                    const TPictureMemoryScope memory(budget);
                    work(i);
                } catch (...) {
                    failure = std::current_exception();
                }
                board.Post(i, std::move(failure));
            }
        }
    };
    const unsigned threadCount = RunnerThreads(lanes, maxThreads);
    std::vector<std::jthread> threads;
    threads.reserve(threadCount);
    for (unsigned t = 0; t < threadCount; ++t) threads.emplace_back(worker);
    for (size_t i = 0; i < lanes.size(); ++i) report(i, board.WaitFor(i));
}

}  // namespace imgrectify
