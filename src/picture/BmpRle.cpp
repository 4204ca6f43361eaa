// Run-length decoding of RLE8 and RLE4 bitmap data. Rows are stored bottom row first; the
// decoder walks a cursor (x, row from the bottom) that no command may move outside the picture.
// The stream is walked twice: once only to check it, so that damaged data is refused before the
// picture's memory is taken, then to set the pixels.
#include "picture/BmpDib.h"

namespace imgrectify::dib {
namespace {

enum : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

class TRleCursor {
public:
    TRleCursor(const TByteReader& errors, const TDibHeader& header, size_t tableSize)
        : errors_(errors), tableSize_(tableSize), width_(header.width), height_(header.height) {}

    // Room for count more pixels in the current row, which must be a row of the picture.
    void RequireRun(int64_t count) const { errors_.Require(y_ < height_ && count <= width_ - x_); }

    // Takes one pixel of the run checked by RequireRun; put(x, rowFromBottom, index).
    template <class Put>
    void Take(unsigned index, Put& put) {
        errors_.Require(index < tableSize_);
        put(x_, y_, index);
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

private:
    const TByteReader& errors_;
    size_t tableSize_;
    int64_t width_;
    int64_t height_;
    int64_t x_ = 0;
    int64_t y_ = 0;
};

// Index k of a run: RLE8 repeats one index, RLE4 alternates the two nibbles of its byte.
unsigned RunIndex(uint8_t value, int64_t k, bool rle4) {
    if (!rle4) return value;
    return (k & 1) ? (value & 0x0F) : (value >> 4);
}

template <class Put>
void AbsoluteRun(TByteReader& in, TRleCursor& cursor, int64_t count, bool rle4, Put& put) {
    cursor.RequireRun(count);
    const uint64_t bytes = rle4 ? (count + 1) / 2 : count;
    const TFileBytes run = in.Bytes(bytes);
    for (int64_t k = 0; k < count; ++k) cursor.Take(rle4 ? RunIndex(run[k / 2], k, true) : run[k], put);
    // Absolute runs are padded to 16 bits; a file may end without the last pad byte.
    if ((bytes & 1) != 0 && in.Remaining() > 0) in.Skip(1);
}

// Data that ends without an end-of-bitmap mark leaves the rest of the picture unset.
template <class Put>
void WalkRle(const TByteReader& file, TFileBytes data, const TDibHeader& header, size_t tableSize,
             Put put) {
    const bool rle4 = header.compression == biRle4;
    TRleCursor cursor(file, header, tableSize);
    TByteReader in(data, file.DamagedMessage());
    while (in.Remaining() >= 2) {
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        if (count > 0) {
            cursor.RequireRun(count);
            for (int k = 0; k < count; ++k) cursor.Take(RunIndex(value, k, rle4), put);
            continue;
        }
        if (value == kEndOfBitmap) return;
        if (value == kEndOfLine) {
            cursor.EndOfLine();
        } else if (value == kDelta) {
            const uint8_t dx = in.U8();
            const uint8_t dy = in.U8();
            cursor.Delta(dx, dy);
        } else {
            AbsoluteRun(in, cursor, value, rle4, put);
        }
    }
}

}  // namespace

TBitmap DecodeRle(const TByteReader& file, TFileBytes data, const TDibHeader& header,
                  const std::vector<TRGBQuad>& table) {
    CheckPictureSize(header.width, header.height);
    WalkRle(file, data, header, table.size(), [](int64_t, int64_t, unsigned) {});

    TBitmap picture(static_cast<int>(header.width), static_cast<int>(header.height),
                    TPixelFormat::pfDevice);
    uint8_t* bits = picture.Bits();
    const size_t stride = picture.Stride();
    const int64_t top = header.height - 1;
    WalkRle(file, data, header, table.size(), [&](int64_t x, int64_t rowFromBottom, unsigned index) {
        const TRGBQuad c = table[index];
        uint8_t* p = bits + static_cast<size_t>(top - rowFromBottom) * stride + static_cast<size_t>(x) * 4;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
    });
    return picture;
}

}  // namespace imgrectify::dib
