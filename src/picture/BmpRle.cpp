// Run-length decoding of RLE8 and RLE4 bitmap data. Rows are stored bottom row first; the
// decoder walks a cursor (x, row from the bottom) that no command may move outside the picture.
#include <cstring>

#include "picture/BmpDib.h"

namespace imgrectify::dib {
namespace {

enum : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

class TRleCanvas {
public:
    TRleCanvas(const TByteReader& errors, const TDibHeader& header, const std::vector<TRGBQuad>& table)
        : errors_(errors),
          table_(table),
          width_(header.width),
          height_(header.height),
          picture_(static_cast<int>(header.width), static_cast<int>(header.height),
                   TPixelFormat::pfDevice),
          bits_(picture_.Bits()) {}

    // Room for count more pixels in the current row, which must be a row of the picture.
    void RequireRun(int64_t count) const { errors_.Require(y_ < height_ && count <= width_ - x_); }

    void Put(unsigned index) {
        errors_.Require(index < table_.size());
        const TRGBQuad c = table_[index];
        const size_t row = static_cast<size_t>(height_ - 1 - y_);
        uint8_t* p = bits_ + row * picture_.Stride() + static_cast<size_t>(x_) * 4;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
        ++x_;
    }

    void EndOfLine() {
        x_ = 0;
        if (y_ < height_) ++y_;
    }

    // A delta may end at the right edge of a row but never beyond it or above the top row.
    void Delta(int64_t dx, int64_t dy) {
        errors_.Require(dx <= width_ - x_ && y_ + dy < height_);
        x_ += dx;
        y_ += dy;
    }

    TBitmap Take() { return std::move(picture_); }

private:
    const TByteReader& errors_;
    const std::vector<TRGBQuad>& table_;
    int64_t width_;
    int64_t height_;
    TBitmap picture_;
    uint8_t* bits_;
    int64_t x_ = 0;
    int64_t y_ = 0;
};

// Index k of a run: RLE8 repeats one index, RLE4 alternates the two nibbles of its byte.
unsigned RunIndex(uint8_t value, int64_t k, bool rle4) {
    if (!rle4) return value;
    return (k & 1) ? (value & 0x0F) : (value >> 4);
}

void AbsoluteRun(TByteReader& in, TRleCanvas& canvas, int64_t count, bool rle4) {
    canvas.RequireRun(count);
    const uint64_t bytes = rle4 ? (count + 1) / 2 : count;
    const TFileBytes run = in.Bytes(bytes);
    for (int64_t k = 0; k < count; ++k) {
        canvas.Put(rle4 ? RunIndex(run[k / 2], k, true) : run[k]);
    }
    // Absolute runs are padded to 16 bits; a file may end without the last pad byte.
    if ((bytes & 1) != 0 && in.Remaining() > 0) in.Skip(1);
}

}  // namespace

TBitmap DecodeRle(const TByteReader& file, TFileBytes data, const TDibHeader& header,
                  const std::vector<TRGBQuad>& table) {
    CheckPictureSize(header.width, header.height);
    const bool rle4 = header.compression == biRle4;
    TRleCanvas canvas(file, header, table);
    TByteReader in(data, file.DamagedMessage());
    // Data that ends without an end-of-bitmap mark leaves the rest of the picture black.
    while (in.Remaining() >= 2) {
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        if (count > 0) {
            canvas.RequireRun(count);
            for (int k = 0; k < count; ++k) canvas.Put(RunIndex(value, k, rle4));
            continue;
        }
        if (value == kEndOfBitmap) break;
        if (value == kEndOfLine) {
            canvas.EndOfLine();
        } else if (value == kDelta) {
            const uint8_t dx = in.U8();
            const uint8_t dy = in.U8();
            canvas.Delta(dx, dy);
        } else {
            AbsoluteRun(in, canvas, value, rle4);
        }
    }
    return canvas.Take();
}

}  // namespace imgrectify::dib
