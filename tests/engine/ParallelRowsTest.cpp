// Bands of rows across threads: every band done once, and after a failure exactly the bands
// before the first failing one (in row order) keep their work, whatever the threads did meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ParallelRows.h"
#include "ork/StopRequest.h"

namespace imgrectify {
namespace {

// Rows as counters: a band adds one to each of its rows, clearRow resets a row to zero.
struct TRowLog {
    explicit TRowLog(int height) : done(static_cast<size_t>(height)) {}
    std::vector<std::atomic<int>> done;
    void Add(int32_t first, int32_t end) {
        for (int32_t j = first; j < end; ++j) done[static_cast<size_t>(j)]++;
    }
};

TEST(ParallelRows, EveryRowOnceOnAnyNumberOfThreads) {
    for (int threads : {1, 2, 3, 8}) {
        for (int height : {0, 1, 5, 103}) {
            for (int rowsPerBand : {1, 4, 16}) {
                TRowLog log(height);
                ForEachBand(
                    height, rowsPerBand, threads, [&](int32_t first, int32_t end) { log.Add(first, end); },
                    [&](int32_t j) { log.done[static_cast<size_t>(j)] = 0; });
                for (int j = 0; j < height; ++j)
                    EXPECT_EQ(log.done[static_cast<size_t>(j)], 1) << threads << " " << rowsPerBand << " " << j;
            }
        }
    }
}

TEST(ParallelRows, TheFirstFailingBandInRowOrderWinsAndLaterRowsAreCleared) {
    // Bands of 4 rows; the bands holding rows 40 and 70 fail. Band 40 is slow, so with several
    // threads band 70 fails first in time.
    constexpr int kHeight = 200;
    constexpr int kBefore = 7;  // what the rows held before: the rows after the failure are cleared
    for (int threads : {1, 2, 3, 5}) {
        TRowLog log(kHeight);
        for (auto& row : log.done) row = kBefore;
        std::string message;
        try {
            ForEachBand(
                kHeight, 4, threads,
                [&](int32_t first, int32_t end) {
                    if (first == 68) {
                        log.Add(first, 70);  // a failing band leaves the rows before its failure done
                        throw std::runtime_error("row 70");
                    }
                    if (first == 40) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        log.Add(40, 41);
                        throw std::runtime_error("row 41");
                    }
                    log.Add(first, end);
                },
                [&](int32_t j) { log.done[static_cast<size_t>(j)] = 0; });
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "row 41") << threads;
        for (int j = 0; j < kHeight; ++j) {
            // Rows 41..43 belong to the failing band, which answers for them itself.
            const int expected = j <= 40 ? kBefore + 1 : j <= 43 ? kBefore : 0;
            EXPECT_EQ(log.done[static_cast<size_t>(j)], expected) << threads << " row " << j;
        }
    }
}

// A job given up while its bands run stops at the next band it starts, as if that band had
// failed at its first row: the bands before it done, its rows untouched, the rows after cleared.
TEST(ParallelRows, AJobGivenUpStopsAtItsNextBand) {
    constexpr int kHeight = 200;
    constexpr int kBefore = 7;
    for (int threads : {1, 3}) {
        TRowLog log(kHeight);
        for (auto& row : log.done) row = kBefore;
        std::atomic<bool> givenUp{false};
        const TStopScope scope([&] { return givenUp.load(); });
        bool stopped = false;
        try {
            ForEachBand(
                kHeight, 4, threads,
                [&](int32_t first, int32_t end) {
                    log.Add(first, end);
                    if (first == 40) givenUp = true;
                },
                [&](int32_t j) { log.done[static_cast<size_t>(j)] = 0; });
        } catch (const TJobStopped&) {
            stopped = true;
        }
        ASSERT_TRUE(stopped) << threads;
        int stoppedAt = 0;  // the first row not done: the band that stopped starts there
        while (stoppedAt < kHeight && log.done[static_cast<size_t>(stoppedAt)] == kBefore + 1) ++stoppedAt;
        EXPECT_EQ(stoppedAt % 4, 0) << threads;
        EXPECT_LT(stoppedAt, kHeight) << threads;
        if (threads == 1) {
            EXPECT_EQ(stoppedAt, 44);
        }
        for (int j = stoppedAt; j < kHeight; ++j) {
            EXPECT_EQ(log.done[static_cast<size_t>(j)], j < stoppedAt + 4 ? kBefore : 0) << threads << " row " << j;
        }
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
