#include "cli/WorkingMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace imgrectify {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
constexpr int kDefaultTopPad = 128 << 10;

}  // namespace

void PrepareWorkingMemory(size_t bytes) {
    // One arena for every thread, blocks of any size from it rather than from mappings of their
    // own, and what is freed kept for the next block.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The heap grown once by `bytes`, which are then given huge pages where the system has them.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    // Through a volatile pointer, or the compiler drops the pair.
    void* volatile block = std::malloc(mallinfo2().keepcost + 1);
    std::free(block);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (after > start + kHugePage) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

}  // namespace imgrectify
