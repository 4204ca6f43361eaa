#pragma once
// The real colour of a source pixel, one reader per source pixel format, chosen once per picture
// (WithSourceReader). Every reader gives white outside the picture.
#include <array>
#include <cstddef>
#include <cstdint>

#include "picture/Bitmap.h"
#include "picture/Color.h"

namespace imgrectify {

// What the readers share: the source rows and the inside-the-picture test.
class TSourceRows {
public:
    explicit TSourceRows(const TBitmap& source)
        : bits_(source.ConstBits()),
          stride_(source.Stride()),
          width_(static_cast<uint32_t>(source.Width())),
          height_(static_cast<uint32_t>(source.Height())) {}

protected:
    // Row y of a position inside the picture, or nullptr for a position outside.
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

// Pixels that start with their blue, green and red bytes (HoldsBlueGreenRedBytes).
class TDirectReader : public TSourceRows {
public:
    explicit TDirectReader(const TBitmap& source)
        : TSourceRows(source), bytesPerPixel_(static_cast<size_t>(BitsPerPixel(source.PixelFormat()) / 8)) {}
    TColor Read(int32_t x, int32_t y) const {
        const uint8_t* row = RowOf(x, y);
        if (!row) return kWhite;
        const uint8_t* p = row + bytesPerPixel_ * static_cast<size_t>(x);
        return ColorOf(p[2], p[1], p[0]);
    }

private:
    size_t bytesPerPixel_;
};

// pf1bit, pf4bit, pf8bit through the palette; the leftmost pixel in the most significant bits.
template <int Bits>
class TPaletteReader : public TSourceRows {
public:
    explicit TPaletteReader(const TBitmap& source) : TSourceRows(source) {
        const auto& palette = source.Palette();
        for (size_t k = 0; k < palette.size() && k < colors_.size(); ++k)
            colors_[k] = ColorOf(palette[k].rgbRed, palette[k].rgbGreen, palette[k].rgbBlue);
    }
    TColor Read(int32_t x, int32_t y) const {
        const uint8_t* row = RowOf(x, y);
        if (!row) return kWhite;
        constexpr int kPerByte = 8 / Bits;
        constexpr unsigned kMask = (1u << Bits) - 1;
        const auto ux = static_cast<uint32_t>(x);
        const unsigned shift = (kPerByte - 1 - ux % kPerByte) * Bits;
        return colors_[(row[ux / kPerByte] >> shift) & kMask];
    }

private:
    std::array<TColor, (1u << Bits)> colors_{};
};

// pf15bit and pf16bit (Bytes 2), and pf32bit whose bit fields place the channels elsewhere
// (Bytes 4), through the picture's channel masks.
template <int Bytes>
class TMaskedReader : public TSourceRows {
public:
    explicit TMaskedReader(const TBitmap& source) : TSourceRows(source), masks_(source.Masks()) {}
    TColor Read(int32_t x, int32_t y) const {
        const uint8_t* row = RowOf(x, y);
        if (!row) return kWhite;
        const uint8_t* p = row + Bytes * static_cast<size_t>(x);
        uint32_t v = 0;
        for (int k = Bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
        return ColorOf(MaskedChannel(v, masks_.red), MaskedChannel(v, masks_.green), MaskedChannel(v, masks_.blue));
    }

private:
    TColorMasks masks_;
};

// Calls use(reader) with the reader for source's pixel format; an empty source, which has no bytes,
// reads white everywhere through the direct reader.
template <class Use>
decltype(auto) WithSourceReader(const TBitmap& source, Use&& use) {
    if (source.Empty() || HoldsBlueGreenRedBytes(source)) return use(TDirectReader(source));
    switch (source.PixelFormat()) {
        case TPixelFormat::pf1bit: return use(TPaletteReader<1>(source));
        case TPixelFormat::pf4bit: return use(TPaletteReader<4>(source));
        case TPixelFormat::pf8bit: return use(TPaletteReader<8>(source));
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit: return use(TMaskedReader<2>(source));
        default: return use(TMaskedReader<4>(source));
    }
}

}  // namespace imgrectify
