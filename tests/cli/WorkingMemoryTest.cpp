// The detect command's heap: grown at once, large blocks from it, freed blocks given again.
// A program of its own, as it changes how the whole process allocates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/WorkingMemory.h"

namespace imgrectify {
namespace {

uintptr_t HeapTop() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

TEST(WorkingMemory, GrowsTheHeapOnceAndServesLargeBlocksFromIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer serves every block from its own allocator, which takes no advice";
#endif
    const uintptr_t before = HeapTop();
    PrepareWorkingMemory(size_t{40} << 20);
    const uintptr_t grown = HeapTop();
    EXPECT_GE(grown - before, size_t{40} << 20);
    // The line segment detector's tables on a 640-pixel copy are blocks of 0.3 to 10 MB; by
    // default glibc maps each block of 128 KB and more on its own, far above the heap.
    for (size_t size : {size_t{300} << 10, size_t{2400} << 10, size_t{10} << 20}) {
        void* block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        EXPECT_LE(reinterpret_cast<uintptr_t>(block) + size, HeapTop()) << size;
        std::free(block);
        void* again = std::malloc(size);
        EXPECT_EQ(again, block) << size;
        std::free(again);
    }
    EXPECT_EQ(HeapTop(), grown);
}

}  // namespace
}  // namespace imgrectify
