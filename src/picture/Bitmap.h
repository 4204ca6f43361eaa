#pragma once
// TBitmap: the working picture. A pixel format, a size, rows top-down in one buffer, each row
// padded to a multiple of 4 bytes, a palette for 1/4/8 bits and masks for 16/32 bits.
// Copies share the pixel buffer until one of them asks for writable rows (copy-on-write).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/PixelStore.h"

namespace imgrectify {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// "pf24bit" and so on: the names the program prints.
const char* PixelFormatName(TPixelFormat format);
// Bits one pixel takes in a row; pfDevice is 32-bit blue, green, red, unused.
int BitsPerPixel(TPixelFormat format);
bool IsPaletteFormat(TPixelFormat format);

// One colour as stored in palettes and 32-bit pixels.
struct TRGBQuad {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// Channel masks of a 16- or 32-bit picture, in the pixel's little-endian value.
struct TColorMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    friend bool operator==(const TColorMasks&, const TColorMasks&) = default;
};
TColorMasks DefaultMasks(TPixelFormat format);

// Largest picture the program makes or loads, in pixels.
inline constexpr int64_t kMaxPixelCount = int64_t{1} << 28;
// Throws Error "Picture is too large (%d x %d)" when width x height exceeds kMaxPixelCount;
// otherwise admits the picture against the thread's memory budget (PictureMemory.h), which
// may wait for other jobs.
void CheckPictureSize(int64_t width, int64_t height);
// Bytes of one row: width x bits rounded up to a multiple of 32 bits.
size_t RowStride(int width, TPixelFormat format);

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    TPixelFormat PixelFormat() const { return format_; }
    size_t Stride() const { return stride_; }

    // Changes the format. An empty picture only takes the new format; a picture with pixels is
    // converted, which is possible to pf24bit, pf32bit and pfDevice (std::logic_error otherwise).
    void SetPixelFormat(TPixelFormat format);
    // New, zero-filled pixels of the given size; checks the size first (CheckPictureSize).
    void SetSize(int width, int height);

    // Row y (0 = top). The writable form makes this picture's pixels its own first.
    uint8_t* ScanLine(int y);
    const uint8_t* ConstScanLine(int y) const;
    const uint8_t* ConstBits() const;
    uint8_t* Bits();
    size_t ByteCount() const { return stride_ * static_cast<size_t>(height_); }
    // True while this picture shares its pixel buffer with another copy.
    bool SharesPixelsWith(const TBitmap& other) const;

    // Palette of a 1/4/8-bit picture: always 2, 16 or 256 entries (shorter input is padded with
    // black, longer is cut), empty for other formats.
    const std::vector<TRGBQuad>& Palette() const { return palette_; }
    void SetPalette(std::vector<TRGBQuad> palette);

    // Channel masks of 16/32-bit pixels. HasBitFields tells whether the picture was given
    // explicit masks (written to a BMP as bit fields).
    TColorMasks Masks() const { return masks_; }
    bool HasBitFields() const { return hasBitFields_; }
    void SetBitFields(const TColorMasks& masks);

    // pf32bit only: the fourth byte is alpha and colours are held multiplied by it.
    bool AlphaInUse() const { return alphaInUse_; }
    void SetAlphaInUse(bool inUse) { alphaInUse_ = inUse; }

    // Colour of pixel (x, y), which must lie inside the picture: palette formats through the
    // palette, 16-bit through the masks, 24/32-bit and pfDevice as the bytes held (a pf32bit
    // pixel reports its fourth byte in rgbReserved, other formats report 0 there).
    TRGBQuad Pixel(int x, int y) const;

private:
    void Detach();
    void ResetFormatData();

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pfDevice;
    size_t stride_ = 0;
    std::shared_ptr<TPixelStore> pixels_;
    std::vector<TRGBQuad> palette_;
    TColorMasks masks_ = DefaultMasks(TPixelFormat::pfDevice);
    bool hasBitFields_ = false;
    bool alphaInUse_ = false;
};

// True when every pixel starts with its blue, green and red bytes (pf24bit, pfDevice, and pf32bit
// unless its bit fields put the channels elsewhere), so that the bytes can be read as they are.
bool HoldsBlueGreenRedBytes(const TBitmap& picture);

// Colour of one masked channel of a 16/32-bit pixel value, scaled to 0..255.
uint8_t MaskedChannel(uint32_t value, uint32_t mask);

}  // namespace imgrectify
