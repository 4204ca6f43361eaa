#pragma once
// What a pen of one colour and mode does to one stored pixel of a picture's format.
//
// Every format is handled as a field of bits: the palette index (1, 4, 8 bits; the pen colour
// becomes the nearest palette entry), or the little-endian pixel value (16, 24, 32 bits; the
// pen colour is placed under the channel masks). Only the colour bits change: the alpha or
// unused byte of 32-bit pixels and bits outside 16-bit masks stay as they are. NOT-XOR flips
// the colour bits where the pen has a 0, so applying it twice restores the pixel.
#include <cstdint>

#include "picture/Bitmap.h"
#include "picture/Canvas.h"
#include "picture/PackedIndex.h"

namespace imgrectify {

class TPixelPen {
public:
    TPixelPen(const TBitmap& picture, TColor color, TPenMode mode);

    void Apply(uint8_t* row, int x) const {
        if (bits_ < 8) {
            const TPackedPlace place = PackedPlace(static_cast<uint32_t>(x), static_cast<unsigned>(bits_));
            uint8_t& byte = row[place.byte];
            const unsigned shift = place.shift;
            const uint32_t field = (byte >> shift) & colourBits_;
            byte = static_cast<uint8_t>((byte & ~(colourBits_ << shift)) | (Change(field) << shift));
            return;
        }
        const int bytes = bits_ / 8;
        uint8_t* p = row + static_cast<size_t>(x) * bytes;
        uint32_t value = 0;
        for (int k = 0; k < bytes; ++k) value |= static_cast<uint32_t>(p[k]) << (8 * k);
        value = Change(value);
        for (int k = 0; k < bytes; ++k) p[k] = static_cast<uint8_t>(value >> (8 * k));
    }

private:
    uint32_t Change(uint32_t value) const {
        return notXor_ ? value ^ (~penValue_ & colourBits_) : (value & ~colourBits_) | penValue_;
    }

    int bits_ = 8;
    uint32_t colourBits_ = 0;
    uint32_t penValue_ = 0;
    bool notXor_ = false;
};

}  // namespace imgrectify
