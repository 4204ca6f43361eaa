// Jobs side by side share one picture memory budget: what does not fit waits, the oldest job
// always goes on, and outside a job nothing is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "picture/Bitmap.h"
#include "picture/PictureMemory.h"

namespace imgrectify {
namespace {

// A picture of 10 x 20 pixels counts 800 bytes.
constexpr uint64_t kPictureBytes = 10 * 20 * kCountedBytesPerPixel;

// Waits for a state another thread brings about; false only if it never comes (a fault, not a
// slow machine: the limit is far beyond any scheduling delay).
template <typename Condition>
bool Eventually(Condition&& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(PictureMemory, JobThatDoesNotFitWaitsUntilAnotherEnds) {
    TMemoryBudget budget(1000);
    std::atomic<bool> secondAdmitted = false;
    std::thread second;
    {
        const TPictureMemoryScope first(budget);
        CheckPictureSize(10, 20);
        EXPECT_EQ(budget.Used(), kPictureBytes);
        second = std::thread([&] {
            const TPictureMemoryScope job(budget);
            TBitmap picture(10, 20, TPixelFormat::pf24bit);  // a new bitmap is admitted too
            secondAdmitted = true;
        });
        ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
        EXPECT_FALSE(secondAdmitted);
    }
    second.join();
    EXPECT_TRUE(secondAdmitted);
    EXPECT_EQ(budget.Used(), 0u) << "every job gives back what it took";
}

// The oldest job goes on even beyond the budget (a picture larger than the whole budget runs
// alone); younger jobs then wait, so two jobs never wait for each other.
TEST(PictureMemory, OldestJobNeverWaits) {
    TMemoryBudget budget(1000);
    std::optional<TPictureMemoryScope> oldest;
    oldest.emplace(budget);
    std::atomic<int> step = 0;
    std::thread younger([&] {
        const TPictureMemoryScope job(budget);
        CheckPictureSize(5, 5);  // 100 bytes: fits
        step = 1;
        while (step != 2) std::this_thread::yield();
        CheckPictureSize(5, 5);  // no longer fits beside the oldest
        step = 3;
    });
    ASSERT_TRUE(Eventually([&] { return step == 1; }));
    CheckPictureSize(10, 20);
    CheckPictureSize(10, 20);  // 1700 bytes with the younger job's: beyond the budget
    EXPECT_EQ(budget.Used(), 2 * kPictureBytes + 100);
    step = 2;
    ASSERT_TRUE(Eventually([&] { return budget.Waiting() == 1; }));
    EXPECT_EQ(step, 2);
    oldest.reset();  // ending the oldest lets the younger one go on
    younger.join();
    EXPECT_EQ(step, 3);
    EXPECT_EQ(budget.Used(), 0u);
}

TEST(PictureMemory, OutsideAJobNothingIsCounted) {
    TMemoryBudget budget(1);
    {
        const TPictureMemoryScope job(budget);
        std::thread elsewhere([] { TBitmap picture(100, 100, TPixelFormat::pf32bit); });
        elsewhere.join();
        EXPECT_EQ(budget.Used(), 0u);
    }
    TBitmap picture(100, 100, TPixelFormat::pf32bit);
    EXPECT_EQ(budget.Used(), 0u);
}

}  // namespace
}  // namespace imgrectify
