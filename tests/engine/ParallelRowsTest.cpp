// Rows across threads: every row done once, and after a failure exactly the rows before the
// first failing one (in row order) keep their work, whatever the threads did meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ParallelRows.h"

namespace imgrectify {
namespace {

// Rows as counters: doRow adds one, clearRow resets to zero.
struct TRowLog {
    explicit TRowLog(int height) : done(static_cast<size_t>(height)) {}
    std::vector<std::atomic<int>> done;
};

TEST(ParallelRows, EveryRowOnceOnAnyNumberOfThreads) {
    for (int threads : {1, 2, 3, 8}) {
        for (int height : {0, 1, 5, 103}) {
            TRowLog log(height);
            ForEachRow(
                height, threads, [&](int32_t j) { log.done[static_cast<size_t>(j)]++; },
                [&](int32_t j) { log.done[static_cast<size_t>(j)] = 0; });
            for (int j = 0; j < height; ++j) EXPECT_EQ(log.done[static_cast<size_t>(j)], 1) << threads << " " << j;
        }
    }
}

TEST(ParallelRows, TheFirstFailingRowInRowOrderWinsAndLaterRowsAreCleared) {
    // Rows 40 and 70 fail; row 70 is usually reached first on some thread when row 40 is slow.
    constexpr int kHeight = 200;
    for (int threads : {1, 2, 3, 5}) {
        TRowLog log(kHeight);
        std::string message;
        try {
            ForEachRow(
                kHeight, threads,
                [&](int32_t j) {
                    if (j == 70) throw std::runtime_error("row 70");
                    if (j == 40) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        log.done[40]++;  // part of the row is done before it fails
                        throw std::runtime_error("row 40");
                    }
                    log.done[static_cast<size_t>(j)]++;
                },
                [&](int32_t j) { log.done[static_cast<size_t>(j)] = 0; });
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "row 40") << threads;
        for (int j = 0; j < kHeight; ++j)
            EXPECT_EQ(log.done[static_cast<size_t>(j)], j <= 40 ? 1 : 0) << threads << " row " << j;
    }
}

TEST(ParallelRows, ThreadCountChoice) {
    EXPECT_EQ(RowThreadCount(0, 100, 100), 1);  // small output: one thread
    EXPECT_GE(RowThreadCount(0, 4000, 3000), 1);
    EXPECT_LE(RowThreadCount(0, 4000, 3000), kMaxRowThreads);
    EXPECT_EQ(RowThreadCount(3, 10, 10), 3);  // asked for: taken as it is
    EXPECT_EQ(RowThreadCount(4, 10, 2), 2);   // never more threads than rows
    EXPECT_EQ(RowThreadCount(4, 10, 0), 1);
}

}  // namespace
}  // namespace imgrectify
