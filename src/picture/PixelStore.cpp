#include "picture/PixelStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace imgrectify {

namespace {

// From this size (one huge page) a store is mapped; below it the heap's zeroed blocks do.
constexpr size_t kMappedFrom = size_t{1} << 21;
constexpr uintptr_t kHugePage = uintptr_t{1} << 21;

// A mapping of size bytes that starts on a huge page's boundary: only whole, aligned huge pages
// can back it, and the system's own choice of address is aligned to 4 KB.
uint8_t* MapAligned(size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (size + page - 1) / page * page;
    const size_t reserved = length + kHugePage;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t base = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (base + kHugePage - 1) & ~(kHugePage - 1);
    if (start > base) munmap(mapped, start - base);
    const uintptr_t end = base + reserved;
    if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - start - length);
    return reinterpret_cast<uint8_t*>(start);
}

}  // namespace

TPixelStore::TPixelStore(size_t size) : size_(size) {
    if (size == 0) return;
    if (size >= kMappedFrom) {
        data_ = MapAligned(size);
        // Only advice: without huge pages the store is as good, only slower to fill.
        madvise(data_, size, MADV_HUGEPAGE);
        mapped_ = true;
        return;
    }
    data_ = static_cast<uint8_t*>(std::calloc(size, 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

TPixelStore::TPixelStore(const TPixelStore& other) : TPixelStore(other.size_) {
    if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

TPixelStore::~TPixelStore() {
    if (mapped_) {
        munmap(data_, size_);
    } else {
        std::free(data_);
    }
}

}  // namespace imgrectify
