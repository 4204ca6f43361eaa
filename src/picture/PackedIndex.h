#pragma once
// Pixels of 1, 2, 4 or 8 bits packed into bytes, the leftmost pixel in the most significant
// bits: the rows of TBitmap's palette formats, of BMP and PNG files and of icon AND masks.
#include <cstddef>
#include <cstdint>

namespace imgrectify {

// Where pixel x of such a row lies: its byte and how far its bits are shifted up in it.
struct TPackedPlace {
    size_t byte;
    unsigned shift;
};

constexpr TPackedPlace PackedPlace(uint32_t x, unsigned bits) {
    const uint64_t bit = uint64_t{x} * bits;
    return {static_cast<size_t>(bit >> 3), 8 - bits - static_cast<unsigned>(bit & 7)};
}

// The value (palette index, mask bit) of pixel x in a row of bits per pixel.
constexpr unsigned PackedIndex(const uint8_t* row, uint32_t x, unsigned bits) {
    const TPackedPlace place = PackedPlace(x, bits);
    return (row[place.byte] >> place.shift) & ((1u << bits) - 1);
}

}  // namespace imgrectify
