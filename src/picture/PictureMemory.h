#pragma once
// One memory budget shared by pictures that are decoded and made side by side, so that the
// peak of many jobs at once does not grow with the number of threads. A job runs inside a
// TPictureMemoryScope on its thread; every picture size declared there (CheckPictureSize: a
// decoder before it allocates, every new TBitmap) is admitted against the budget first, and
// waits while other jobs hold it. Outside any scope nothing is counted or waited for.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace imgrectify {

// Bytes one declared pixel counts for: the widest working picture (32 bits a pixel). A decoded
// picture is declared twice (by its header, then by its bitmap), which covers the decoder's own
// working memory beside the picture.
inline constexpr uint64_t kCountedBytesPerPixel = 4;

class TMemoryBudget {
public:
    explicit TMemoryBudget(uint64_t bytes) : total_(bytes) {}
    TMemoryBudget(const TMemoryBudget&) = delete;
    TMemoryBudget& operator=(const TMemoryBudget&) = delete;

    uint64_t Total() const { return total_; }
    uint64_t Used() const;
    // Jobs waiting for memory at this moment.
    size_t Waiting() const;

private:
    friend class TPictureMemoryScope;
    uint64_t Join();
    // Waits until bytes fit beside what the other jobs hold. The oldest job in the budget never
    // waits (it may go beyond the total), so jobs never wait for each other in a circle and a
    // picture larger than the whole budget still runs, alone.
    void Admit(uint64_t ticket, uint64_t bytes);
    void Leave(uint64_t ticket, uint64_t held);

    const uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t used_ = 0;
    uint64_t nextTicket_ = 0;
    std::set<uint64_t> jobs_;
    size_t waiting_ = 0;
};

// The budget for jobs side by side on this machine: a quarter of its memory, at least 512 MiB
// and at most 2 GiB.
uint64_t SharedPictureBudgetBytes();

// One job's share of a budget on the constructing thread, given back when it ends.
class TPictureMemoryScope {
public:
    explicit TPictureMemoryScope(TMemoryBudget& budget);
    TPictureMemoryScope(const TPictureMemoryScope&) = delete;
    TPictureMemoryScope& operator=(const TPictureMemoryScope&) = delete;
    ~TPictureMemoryScope();

    void Admit(uint64_t bytes);

private:
    TMemoryBudget& budget_;
    uint64_t ticket_;
    uint64_t held_ = 0;
    TPictureMemoryScope* outer_;
};

// Admits a picture of width x height (already checked by CheckPictureSize) against the calling
// thread's scope, if it has one.
void AdmitPictureMemory(int64_t width, int64_t height);

}  // namespace imgrectify
