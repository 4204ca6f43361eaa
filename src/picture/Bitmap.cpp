/*
 * Keeps a picture's size, pixel format, row stride and reference-counted pixel buffer in step, and
 * turns stored pixels of each format into plain colours. ScanLine and Bits go through Detach
 * before they hand out a writable pointer, while ConstScanLine and ConstBits read the buffer as it
 * is. Converting a picture that has pixels reads each colour with Pixel and writes it into a
 * second picture, which then replaces the first. A format change resets palette and masks through
 * ResetFormatData, so SetPalette and SetBitFields must come after it.
 */
#include "picture/Bitmap.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "ork/ByteOrder.h"
#include "ork/Error.h"
#include "picture/PackedIndex.h"
#include "picture/PictureMemory.h"

namespace imgrectify {

const char* PixelFormatName(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pfDevice: return "pfDevice";
        case TPixelFormat::pf1bit: return "pf1bit";
        case TPixelFormat::pf4bit: return "pf4bit";
        case TPixelFormat::pf8bit: return "pf8bit";
        case TPixelFormat::pf15bit: return "pf15bit";
        case TPixelFormat::pf16bit: return "pf16bit";
        case TPixelFormat::pf24bit: return "pf24bit";
        case TPixelFormat::pf32bit: return "pf32bit";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "pfCustom";
}

int BitsPerPixel(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf1bit: return 1;
        case TPixelFormat::pf4bit: return 4;
        case TPixelFormat::pf8bit: return 8;
        case TPixelFormat::pf15bit:
        // A pf15bit pixel still takes two bytes; its default masks just leave the top bit out.
        case TPixelFormat::pf16bit: return 16;
        case TPixelFormat::pf24bit: return 24;
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice: return 32;
    }
    return 32;
}

bool IsPaletteFormat(TPixelFormat format) {
    return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit ||
           format == TPixelFormat::pf8bit;
}

TColorMasks DefaultMasks(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf15bit: return {0x7C00, 0x03E0, 0x001F};
        case TPixelFormat::pf16bit: return {0xF800, 0x07E0, 0x001F};
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice: return {0x00FF0000, 0x0000FF00, 0x000000FF};
        // Formats without masks get zeros, which MaskedChannel reads as a channel value of 0.
        default: return {};
    }
}

void CheckPictureSize(int64_t width, int64_t height) {
    // Zero sizes pass and the limit itself is allowed: 16384 x 16384 is exactly 2^28 pixels, one
    // more row is refused. The 64-bit product cannot overflow for sides that fit in 32 bits.
    if (width < 0 || height < 0 || width * height > kMaxPixelCount) {
        throw Error(TMessage::PictureTooLarge, {std::to_string(width), std::to_string(height)});
    }
    AdmitPictureMemory(width, height);
}

size_t RowStride(int width, TPixelFormat format) {
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(BitsPerPixel(format));
    // Three pf24bit pixels take 72 bits: (72 + 31) / 32 gives 3 words, so the row is 12 bytes
    // long, 3 of them padding.
    return static_cast<size_t>((bits + 31) / 32 * 4);
}

// Shifts the channel down to bit 0 and scales it by the largest level its mask can hold; adding
// half of that maximum rounds to nearest. With mask 0x7C00 and value 0x4000 the level is 16 of 31,
// and (16 * 255 + 15) / 31 gives 132. The level is 64 bits wide because a wide mask times 255
// would overflow 32 bits.
uint8_t MaskedChannel(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t maximum = mask >> shift;
    const uint64_t level = (value & mask) >> shift;
    return static_cast<uint8_t>((level * 255 + maximum / 2) / maximum);
}

bool HoldsBlueGreenRedBytes(const TBitmap& picture) {
    switch (picture.PixelFormat()) {
        case TPixelFormat::pf24bit:
        case TPixelFormat::pfDevice: return true;
        case TPixelFormat::pf32bit:
            // Explicit masks equal to the default ones describe the same byte order, so they count
            // as plain bytes too.
            return !picture.HasBitFields() || picture.Masks() == DefaultMasks(TPixelFormat::pf32bit);
        default: return false;
    }
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    // The format goes first, while the picture is still empty: SetPixelFormat then just adopts it
    // instead of converting, and SetSize computes the stride from it.
    SetPixelFormat(format);
    SetSize(width, height);
}

void TBitmap::ResetFormatData() {
    palette_.clear();
    // Entries start out black. The palette has one entry for each value an index can take, 16 for
    // pf4bit, so Pixel can look an index up without a range check.
    if (IsPaletteFormat(format_)) palette_.resize(size_t{1} << BitsPerPixel(format_));
    // A new one-bit picture is black and white, like a monochrome bitmap.
    if (format_ == TPixelFormat::pf1bit) palette_[1] = {255, 255, 255, 0};
    masks_ = DefaultMasks(format_);
    hasBitFields_ = false;
    if (format_ != TPixelFormat::pf32bit) alphaInUse_ = false;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    // Nothing to convert, so any format is accepted here, palette and 16-bit ones included. One
    // side may still be non-zero, hence the new stride.
    if (Empty()) {
        format_ = format;
        stride_ = RowStride(width_, format_);
        pixels_ = std::make_shared<TPixelStore>(ByteCount());
        ResetFormatData();
        return;
    }
    if (format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit &&
        format != TPixelFormat::pfDevice) {
        throw std::logic_error("TBitmap: conversion to this pixel format is not supported");
    }
    // The source stays untouched until the final move, so an exception on the way leaves this
    // picture as it was.
    TBitmap converted(width_, height_, format);
    const int bytesPerPixel = BitsPerPixel(format) / 8;
    for (int y = 0; y < height_; ++y) {
        uint8_t* out = converted.ScanLine(y);
        for (int x = 0; x < width_; ++x) {
            const TRGBQuad c = Pixel(x, y);
            out[0] = c.rgbBlue;
            out[1] = c.rgbGreen;
            out[2] = c.rgbRed;
            if (bytesPerPixel == 4) out[3] = format == TPixelFormat::pf32bit ? c.rgbReserved : 0;
            out += bytesPerPixel;
        }
    }
    // Pixel reports 0 in rgbReserved for these sources, which would read as fully transparent if
    // it were kept as alpha.
    if (format == TPixelFormat::pf32bit && format_ != TPixelFormat::pf32bit) {
        // A picture without alpha becomes opaque.
        for (int y = 0; y < height_; ++y) {
            uint8_t* out = converted.ScanLine(y);
            for (int x = 0; x < width_; ++x) out[4 * x + 3] = 255;
        }
    }
    converted.alphaInUse_ = format == TPixelFormat::pf32bit && alphaInUse_;
    *this = std::move(converted);
}

void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("TBitmap: negative size");
    // Runs before any member changes, so a refused size leaves the picture intact.
    CheckPictureSize(width, height);
    width_ = width;
    height_ = height;
    stride_ = RowStride(width_, format_);
    // A new buffer rather than a resized one: copies that share the old buffer keep their pixels.
    // Palette and masks stay as they are.
    pixels_ = std::make_shared<TPixelStore>(ByteCount());
}

// Makes this picture the sole owner of a buffer, creating one if it has none and cloning one that
// is shared. A pointer obtained before the picture was copied still points into the shared buffer,
// so writing through it changes both; ask for the row again after copying.
void TBitmap::Detach() {
    if (!pixels_) pixels_ = std::make_shared<TPixelStore>(ByteCount());
    if (pixels_.use_count() > 1) pixels_ = std::make_shared<TPixelStore>(*pixels_);
}

uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_) throw std::out_of_range("TBitmap: scan line index out of range");
    Detach();
    return pixels_->data() + stride_ * static_cast<size_t>(y);
}

const uint8_t* TBitmap::ConstScanLine(int y) const {
    // In a default-constructed picture the height is 0, so this also throws before the missing
    // buffer is touched.
    if (y < 0 || y >= height_) throw std::out_of_range("TBitmap: scan line index out of range");
    return pixels_->data() + stride_ * static_cast<size_t>(y);
}

const uint8_t* TBitmap::ConstBits() const { return pixels_ ? pixels_->data() : nullptr; }

uint8_t* TBitmap::Bits() {
    Detach();
    return pixels_->data();
}

bool TBitmap::SharesPixelsWith(const TBitmap& other) const {
    return pixels_ && pixels_ == other.pixels_;
}

void TBitmap::SetPalette(std::vector<TRGBQuad> palette) {
    if (!IsPaletteFormat(format_)) {
        palette_.clear();
        return;
    }
    // Keeps the size Pixel relies on: three colours given to a pf4bit picture become 16 entries.
    palette.resize(size_t{1} << BitsPerPixel(format_));
    palette_ = std::move(palette);
}

// Leaves the pixels alone and changes only how they are interpreted, by Pixel among others.
void TBitmap::SetBitFields(const TColorMasks& masks) {
    masks_ = masks;
    hasBitFields_ = true;
}

// Only y is checked, by ConstScanLine; an x outside the row would read beyond it.
TRGBQuad TBitmap::Pixel(int x, int y) const {
    const uint8_t* row = ConstScanLine(y);
    switch (format_) {
        case TPixelFormat::pf1bit:
        case TPixelFormat::pf4bit:
        case TPixelFormat::pf8bit:
            return palette_[PackedIndex(row, static_cast<uint32_t>(x), static_cast<unsigned>(BitsPerPixel(format_)))];
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit: {
            const uint32_t v = LoadU16(row + 2 * x);
            return {MaskedChannel(v, masks_.blue), MaskedChannel(v, masks_.green),
                    MaskedChannel(v, masks_.red), 0};
        }
        case TPixelFormat::pf24bit: return {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
        case TPixelFormat::pf32bit: {
            // With the channels elsewhere, the fourth byte need not be alpha, so it is reported as
            // 0.
            if (!HoldsBlueGreenRedBytes(*this)) {
                const uint32_t v = LoadU32(row + 4 * x);
                return {MaskedChannel(v, masks_.blue), MaskedChannel(v, masks_.green),
                        MaskedChannel(v, masks_.red), 0};
            }
            return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
        }
        case TPixelFormat::pfDevice: return {row[4 * x], row[4 * x + 1], row[4 * x + 2], 0};
    }
    return {};
}

}  // namespace imgrectify
