#pragma once
// The device-independent bitmap inside BMP files and icon images: the information header, the
// colour table and the pixel rows. Every size in a header is hostile: it is checked in 64-bit
// arithmetic against the bytes present before anything is allocated or read. Failures throw
// the reader's message ("Bitmap image is not valid" or "Icon image is not valid").
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/ByteReader.h"

namespace imgrectify::dib {

// biCompression values of Windows headers.
enum TCompression : uint32_t {
    biRgb = 0,
    biRle8 = 1,
    biRle4 = 2,
    biBitFields = 3,
    biJpeg = 4,
    biPng = 5,
    biAlphaBitFields = 6,
};

inline constexpr uint32_t kCoreHeaderSize = 12;
inline constexpr uint32_t kInfoHeaderSize = 40;

struct TDibHeader {
    uint32_t headerSize = 0;
    bool core = false;  // 12-byte header: 16-bit sizes, 3-byte colour entries
    int64_t width = 0;
    int64_t height = 0;  // number of rows, always positive
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = biRgb;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    bool hasMasks = false;  // bit-field masks given (only with biBitFields/biAlphaBitFields)
    TColorMasks masks;
};

// Reads the information header at the reader's position, and the masks that follow a 40-byte
// header, leaving the reader at the colour table. Checks the header's own consistency: sizes,
// depth, compression, masks (non-zero, contiguous, disjoint, inside the pixel).
TDibHeader ReadDibHeader(TByteReader& in);

// The colour table at the reader's position: the declared number of entries (2^bits when none is
// declared, never more than 2^bits), empty for depths above 8 bits.
std::vector<TRGBQuad> ReadColorTable(TByteReader& in, const TDibHeader& header);

// Bytes of one stored row: width x bits rounded up to 4 bytes, in 64 bits.
uint64_t StoredRowBytes(int64_t width, int bitCount);

// The picture of uncompressed rows stored at offset of file (bottom row first unless topDown):
// pf1bit/pf4bit/pf8bit with the table as palette, pf15bit or pf16bit with masks, pf24bit or
// pf32bit. Throws when the rows do not fit in the file or a pixel's index is beyond the table.
TBitmap ReadUncompressedRows(const TByteReader& file, uint64_t offset, const TDibHeader& header,
                             const std::vector<TRGBQuad>& table);

// The picture of RLE8 or RLE4 data as pfDevice (blue, green, red, 0); pixels the data skips stay
// black. A run or delta that leaves its row or the picture, or an index beyond the table, throws.
TBitmap DecodeRle(const TByteReader& file, TFileBytes data, const TDibHeader& header,
                  const std::vector<TRGBQuad>& table);

}  // namespace imgrectify::dib
