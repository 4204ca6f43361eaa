#pragma once
// The bytes of one picture's pixels: zero-filled when made, copied whole, given back when gone.
#include <cstddef>
#include <cstdint>

namespace imgrectify {

// Large stores are mapped from the system whole, already zero, starting on a huge page's
// boundary and marked for huge pages: a 12-megapixel picture then takes a few dozen page faults
// instead of nine thousand, which on a virtual machine was most of the time spent making it (a
// zero-filled vector of 36 MB took 140 ms to fill, the mapped store 10-20 ms). A store of a few
// megabytes placed where the system chose would mostly miss its huge pages.
class TPixelStore {
public:
    explicit TPixelStore(size_t size);
    TPixelStore(const TPixelStore& other);
    TPixelStore& operator=(const TPixelStore&) = delete;
    ~TPixelStore();

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

}  // namespace imgrectify
