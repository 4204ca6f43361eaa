#include "picture/PixelStore.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace imgrectify {

namespace {

// From this size (one huge page) a store is mapped; below it the heap's zeroed blocks do.
constexpr size_t kMappedFrom = size_t{1} << 21;

}  // namespace

TPixelStore::TPixelStore(size_t size) : size_(size) {
    if (size == 0) return;
    if (size >= kMappedFrom) {
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        // Only advice: without huge pages the store is as good, only slower to fill.
        madvise(mapped, size, MADV_HUGEPAGE);
        data_ = static_cast<uint8_t*>(mapped);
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
