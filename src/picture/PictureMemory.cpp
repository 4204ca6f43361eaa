#include "picture/PictureMemory.h"

#include <algorithm>
#include <unistd.h>

namespace imgrectify {
namespace {

thread_local TPictureMemoryScope* currentScope = nullptr;

}  // namespace

uint64_t TMemoryBudget::Used() const {
    std::lock_guard lock(mutex_);
    return used_;
}

size_t TMemoryBudget::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

uint64_t TMemoryBudget::Join() {
    std::lock_guard lock(mutex_);
    const uint64_t ticket = nextTicket_++;
    jobs_.insert(ticket);
    return ticket;
}

void TMemoryBudget::Admit(uint64_t ticket, uint64_t bytes) {
    std::unique_lock lock(mutex_);
    auto fits = [&] { return used_ + bytes <= total_ || *jobs_.begin() == ticket; };
    if (!fits()) {
        ++waiting_;
        changed_.notify_all();  // lets an observer see the wait begin
        changed_.wait(lock, fits);
        --waiting_;
    }
    used_ += bytes;
}

void TMemoryBudget::Leave(uint64_t ticket, uint64_t held) {
    {
        std::lock_guard lock(mutex_);
        used_ -= held;
        jobs_.erase(ticket);
    }
    changed_.notify_all();
}

uint64_t SharedPictureBudgetBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const uint64_t physical = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    return std::clamp<uint64_t>(physical / 4, uint64_t{512} << 20, uint64_t{2} << 30);
}

TPictureMemoryScope::TPictureMemoryScope(TMemoryBudget& budget)
    : budget_(budget), ticket_(budget.Join()), outer_(currentScope) {
    currentScope = this;
}

TPictureMemoryScope::~TPictureMemoryScope() {
    currentScope = outer_;
    budget_.Leave(ticket_, held_);
}

void TPictureMemoryScope::Admit(uint64_t bytes) {
    budget_.Admit(ticket_, bytes);
    held_ += bytes;
}

void AdmitPictureMemory(int64_t width, int64_t height) {
    if (currentScope == nullptr || width <= 0 || height <= 0) return;
    currentScope->Admit(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * kCountedBytesPerPixel);
}

}  // namespace imgrectify
