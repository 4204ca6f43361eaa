/*
 * Parses the header, colour table and uncompressed rows of a device-independent bitmap into a
 * TBitmap. The calls follow the stored order: ReadDibHeader leaves the reader where the colour
 * table starts, ReadColorTable takes the table from there, and ReadUncompressedRows fetches the
 * rows from an offset of its own. Later steps depend on what ReadDibHeader has enforced, such as
 * positive sizes, a depth that suits the compression and usable masks. Bad input ends in the
 * reader's Require or Fail.
 */
#include "picture/BmpDib.h"

#include "ork/ByteOrder.h"
#include "picture/PackedIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

namespace imgrectify::dib {
namespace {

// Sizes 40, 52 and 56 also lie in the OS/2 range; ReadDibHeader treats them as Windows headers, so
// only the remaining sizes get the OS/2 restrictions.
bool IsWindowsHeaderSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 2.x headers have a variable size up to 64 bytes; the fields they leave out read as 0.
bool IsOs2HeaderSize(uint32_t size) { return size >= 16 && size <= 64; }

// The header's fields, zero beyond its own size (so short OS/2 headers read like long ones).
class THeaderFields {
public:
    THeaderFields(uint32_t size, TFileBytes rest) {
        // Puts the already consumed size field back in front, so that field offsets count from the
        // start of the header.
        WriteLe(0, size);
        // A 124-byte header has 120 bytes left, of which the first 60 are kept; the last field
        // read ends at byte 52.
        std::memcpy(bytes_.data() + 4, rest.data(), std::min<size_t>(rest.size(), bytes_.size() - 4));
    }
    uint16_t U16(size_t at) const { return LoadU16(bytes_.data() + at); }
    uint32_t U32(size_t at) const { return LoadU32(bytes_.data() + at); }
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }

private:
    void WriteLe(size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    std::array<uint8_t, 64> bytes_{};
};

// Shifts the run of ones down to bit 0, where adding 1 must clear it entirely. 0x07E0 becomes
// 0x3F, and 0x3F & 0x40 is 0, so it passes; 0x0500 becomes 5, and 5 & 6 is 4, so it fails. For a
// full 32-bit mask the addition wraps to 0, which passes as well.
bool IsContiguous(uint32_t mask) {
    if (mask == 0) return false;
    const uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

bool MasksValid(const TColorMasks& m, int bitCount) {
    const uint64_t outside = bitCount == 16 ? ~uint64_t{0xFFFF} : ~uint64_t{0xFFFFFFFF};
    for (uint32_t mask : {m.red, m.green, m.blue}) {
        // At 16 bits per pixel a mask such as 0x00FF0000 is refused here, since no pixel value
        // could reach it.
        if (!IsContiguous(mask) || (mask & outside) != 0) return false;
    }
    return (m.red & m.green) == 0 && (m.red & m.blue) == 0 && (m.green & m.blue) == 0;
}

bool IsPlainDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// This short header has no compression, mask or direction fields, so those keep their defaults:
// biRgb, no masks, bottom row first. Its sizes are unsigned 16-bit numbers.
TDibHeader ReadCoreHeader(TByteReader& in, const THeaderFields& f) {
    TDibHeader h;
    h.headerSize = kCoreHeaderSize;
    h.core = true;
    h.width = f.U16(4);
    h.height = f.U16(6);
    h.bitCount = f.U16(10);
    in.Require(h.width > 0 && h.height > 0);
    in.Require(h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24);
    return h;
}

void CheckCompression(const TByteReader& in, const TDibHeader& h, bool os2) {
    // OS/2 reuses codes 3 and 4 for Huffman 1D and RLE24, which this reader does not decode.
    in.Require(!os2 || h.compression <= biRle4);
    switch (h.compression) {
        case biRgb: in.Require(IsPlainDepth(h.bitCount)); return;
        // The run-length decoder counts rows from the bottom, so a top-down header is refused.
        case biRle8: in.Require(h.bitCount == 8 && !h.topDown); return;
        case biRle4: in.Require(h.bitCount == 4 && !h.topDown); return;
        case biBitFields:
        case biAlphaBitFields: in.Require(h.bitCount == 16 || h.bitCount == 32); return;
        case biJpeg:
        // The depth is not checked for wrapped files, so bitCount may hold any value here, 0
        // included.
        case biPng: in.Require(!h.topDown); return;
        default: in.Fail();
    }
}

}  // namespace

TDibHeader ReadDibHeader(TByteReader& in) {
    const uint32_t size = in.U32();
    // Must precede the subtraction below: a size under 4 would wrap around to a huge byte count.
    in.Require(size == kCoreHeaderSize || IsWindowsHeaderSize(size) || IsOs2HeaderSize(size));
    const THeaderFields f(size, in.Bytes(size - 4));
    if (size == kCoreHeaderSize) return ReadCoreHeader(in, f);

    TDibHeader h;
    h.headerSize = size;
    const int32_t width = f.I32(4);
    const int32_t height = f.I32(8);
    // INT_MIN rows cannot be turned into a positive 32-bit count.
    in.Require(width > 0 && height != 0 && height != INT32_MIN);
    h.width = width;
    h.topDown = height < 0;
    // Widened before the sign is flipped; a stored height of -2 means two rows, top row first.
    h.height = h.topDown ? -int64_t{height} : int64_t{height};
    h.bitCount = f.U16(14);
    h.compression = f.U32(16);
    h.imageSize = f.U32(20);
    h.xPelsPerMeter = f.I32(24);
    h.yPelsPerMeter = f.I32(28);
    h.colorsUsed = f.U32(32);
    // Needs bitCount, compression and topDown, so it follows their assignment.
    CheckCompression(in, h, !IsWindowsHeaderSize(size));

    if (h.compression == biBitFields || h.compression == biAlphaBitFields) {
        h.hasMasks = true;
        // Longer headers hold the masks inside themselves. OS/2 headers do not get this far,
        // because CheckCompression limits them to codes up to biRle4.
        if (size >= 52) {
            h.masks = {f.U32(40), f.U32(44), f.U32(48)};
        } else {
            h.masks.red = in.U32();
            h.masks.green = in.U32();
            h.masks.blue = in.U32();
            // The fourth mask is read only to move the reader past it to the colour table.
            if (h.compression == biAlphaBitFields) in.U32();
        }
        in.Require(MasksValid(h.masks, h.bitCount));
    }
    return h;
}

std::vector<TRGBQuad> ReadColorTable(TByteReader& in, const TDibHeader& header) {
    if (header.bitCount == 0 || header.bitCount > 8) return {};
    const uint32_t full = uint32_t{1} << header.bitCount;
    // At 4 bits, a declared count of 0 or 20 gives 16 entries and a count of 5 gives 5. The result
    // may thus be shorter than a full palette, which ReadUncompressedRows checks for.
    const uint32_t count = header.colorsUsed == 0 ? full : std::min(header.colorsUsed, full);
    const uint32_t entryBytes = header.core ? 3 : 4;
    const TFileBytes raw = in.Bytes(uint64_t{count} * entryBytes);
    std::vector<TRGBQuad> table(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = raw.data() + i * entryBytes;
        table[i] = {e[0], e[1], e[2], 0};
    }
    return table;
}

// Gives the same figure as RowStride, so stored rows can be copied whole, padding included. Ten
// pixels of 1 bit need (10 + 31) / 32 = 1 word, or 4 bytes.
uint64_t StoredRowBytes(int64_t width, int bitCount) {
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) / 32 * 4;
}

namespace {

TPixelFormat FormatOf(const TDibHeader& h) {
    switch (h.bitCount) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        case 16:
            // Masks equal to 5-5-5, or none at all, give pf15bit; any other layout becomes pf16bit
            // and depends on the masks being set on the picture afterwards.
            return h.hasMasks && h.masks != DefaultMasks(TPixelFormat::pf15bit)
                       ? TPixelFormat::pf16bit
                       : TPixelFormat::pf15bit;
        case 24: return TPixelFormat::pf24bit;
        default: return TPixelFormat::pf32bit;
    }
}

// The index of pixel x in a row of 1, 4 or 8 bits per pixel.
bool IndicesWithin(const TBitmap& picture, int bits, size_t tableSize) {
    // A full table has an entry for every possible index, so the pixels need no scan.
    if (tableSize >= (size_t{1} << bits)) return true;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ConstScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            if (PackedIndex(row, static_cast<uint32_t>(x), static_cast<unsigned>(bits)) >= tableSize) return false;
        }
    }
    return true;
}

}  // namespace

TBitmap ReadUncompressedRows(const TByteReader& file, uint64_t offset, const TDibHeader& header,
                             const std::vector<TRGBQuad>& table) {
    // Comes first because it bounds the sizes: the byte count below cannot overflow and both sides
    // fit in an int.
    CheckPictureSize(header.width, header.height);
    const uint64_t rowBytes = StoredRowBytes(header.width, header.bitCount);
    // Taken before the picture is created, so a file too short for its rows is refused before the
    // pixel buffer is allocated.
    const TFileBytes rows = file.Slice(offset, rowBytes * static_cast<uint64_t>(header.height));

    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    TBitmap picture(width, height, FormatOf(header));
    for (int y = 0; y < height; ++y) {
        // With three rows stored bottom first, stored row 0 goes to picture row 2 and stored row 2
        // to picture row 0.
        const int target = header.topDown ? y : height - 1 - y;
        std::memcpy(picture.ScanLine(target), rows.data() + rowBytes * static_cast<uint64_t>(y),
                    static_cast<size_t>(rowBytes));
    }
    if (IsPaletteFormat(picture.PixelFormat())) {
        // Compares with the table as read. SetPalette pads a short table with black, after which
        // an index beyond the declared colours could no longer be told apart.
        file.Require(IndicesWithin(picture, header.bitCount, table.size()));
        picture.SetPalette(table);
    }
    // Follows the construction, which resets the masks to the format's defaults. It also records
    // them as explicit, so WriteBmp stores them again.
    if (header.hasMasks) picture.SetBitFields(header.masks);
    return picture;
}

}  // namespace imgrectify::dib
