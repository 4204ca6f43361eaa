#pragma once
// How an output pixel is sampled from the source, one sampler per source pixel format, chosen once
// per picture. Every sampler reads the colour GetPixelColor reads, but in the byte order of a
// pf24bit row (blue in bits 0-7, green in 8-15, red in 16-23), so that output bytes are written
// without reordering. Positions outside the source read as white.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/Mapping.h"
#include "picture/Bitmap.h"
#include "picture/PackedIndex.h"

namespace imgrectify {

// A colour as the three bytes blue, green, red of a pf24bit pixel, little-endian.
using TRowColor = uint32_t;
inline constexpr TRowColor kRowWhite = 0xFFFFFF;

// Channel-wise (first + second) div 2.
inline TRowColor AverageRowColors(TRowColor first, TRowColor second) {
    return (first & second) + (((first ^ second) >> 1) & 0x7F7F7F);
}

inline void StoreRowColor(uint8_t* pixel, TRowColor c) {
    pixel[0] = static_cast<uint8_t>(c);
    pixel[1] = static_cast<uint8_t>(c >> 8);
    pixel[2] = static_cast<uint8_t>(c >> 16);
}

// What the samplers share: the source rows and the inside-the-picture test.
class TSourceRows {
public:
    explicit TSourceRows(const TBitmap& source)
        : bits_(source.ConstBits()),
          stride_(source.Stride()),
          width_(static_cast<uint32_t>(source.Width())),
          height_(static_cast<uint32_t>(source.Height())) {}


protected:
    // Row y of a position already known to be inside, or nullptr for a position outside.
    const uint8_t* RowOf(int32_t x, int32_t y) const {
        if (static_cast<uint32_t>(x) >= width_ || static_cast<uint32_t>(y) >= height_) return nullptr;
        return bits_ + stride_ * static_cast<size_t>(y);
    }

private:
    const uint8_t* bits_;
    size_t stride_;
    uint32_t width_;
    uint32_t height_;
};

// pf24bit, pf32bit and pfDevice: the blue, green and red bytes held; a fourth byte is not colour.
class TDirectSampler : public TSourceRows {
public:
    explicit TDirectSampler(const TBitmap& source)
        : TSourceRows(source), bytesPerPixel_(static_cast<size_t>(BitsPerPixel(source.PixelFormat()) / 8)) {}
    TRowColor Read(int32_t x, int32_t y) const {
        const uint8_t* row = RowOf(x, y);
        if (!row) return kRowWhite;
        const uint8_t* p = row + bytesPerPixel_ * static_cast<size_t>(x);
        return p[0] | (TRowColor{p[1]} << 8) | (TRowColor{p[2]} << 16);
    }

private:
    size_t bytesPerPixel_;
};

// pf1bit, pf4bit, pf8bit through the palette; the leftmost pixel in the most significant bits.
template <int Bits>
class TPaletteSampler : public TSourceRows {
public:
    explicit TPaletteSampler(const TBitmap& source) : TSourceRows(source) {
        const auto& palette = source.Palette();
        for (size_t k = 0; k < palette.size() && k < colors_.size(); ++k)
            colors_[k] = palette[k].rgbBlue | (TRowColor{palette[k].rgbGreen} << 8) |
                         (TRowColor{palette[k].rgbRed} << 16);
    }
    TRowColor Read(int32_t x, int32_t y) const {
        const uint8_t* row = RowOf(x, y);
        if (!row) return kRowWhite;
        return colors_[PackedIndex(row, static_cast<uint32_t>(x), Bits)];
    }

private:
    std::array<TRowColor, (1u << Bits)> colors_{};
};

// pf15bit and pf16bit through the picture's channel masks.
class TSampler16 : public TSourceRows {
public:
    explicit TSampler16(const TBitmap& source) : TSourceRows(source), masks_(source.Masks()) {}
    TRowColor Read(int32_t x, int32_t y) const {
        const uint8_t* row = RowOf(x, y);
        if (!row) return kRowWhite;
        const uint8_t* p = row + 2 * static_cast<size_t>(x);
        const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
        return MaskedChannel(v, masks_.blue) | (TRowColor{MaskedChannel(v, masks_.green)} << 8) |
               (TRowColor{MaskedChannel(v, masks_.red)} << 16);
    }

private:
    TColorMasks masks_;
};

// The pixel at the rounded position averaged with the pixel at the truncated position. Where
// rounding and truncation agree on both axes the two are one pixel and the average is that pixel.
template <class Sampler>
TRowColor SampleRowColor(const Sampler& sampler, const TSourcePosition& p) {
    return AverageRowColors(sampler.Read(p.xr, p.yr), sampler.Read(p.xt, p.yt));
}

}  // namespace imgrectify
