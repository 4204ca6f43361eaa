// The BMP encoder: the picture's own pixel format, uncompressed, rows padded to 4 bytes.
// File layout: 14-byte file header, 40-byte information header (12-byte for a picture read
// with one), bit-field masks when the picture has them, colour table, pixel rows.
#include <algorithm>

#include "picture/BmpDib.h"
#include "picture/Codecs.h"
#include "picture/PremultipliedAlpha.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

constexpr uint32_t kFileHeaderSize = 14;

class TByteWriter {
public:
    explicit TByteWriter(size_t capacity) { bytes_.reserve(capacity); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void Bytes(const uint8_t* p, size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// 16-bit pixels other than 5-5-5 need their masks in the file, which BI_RGB cannot carry.
bool WritesMasks(const TBitmap& p) {
    switch (p.PixelFormat()) {
        case TPixelFormat::pf16bit: return true;
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf32bit: return p.HasBitFields();
        default: return false;
    }
}

// The 12-byte header holds only 16-bit sizes and the depths 1, 4, 8 and 24.
bool WritesCoreHeader(const TBitmap& p, const TBmpFileInfo& info) {
    const int bits = BitsPerPixel(p.PixelFormat());
    return info.coreHeader && p.Width() <= 0xFFFF && p.Height() <= 0xFFFF &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 24);
}

// A pf32bit picture with alpha holds colours multiplied by alpha; the file gets them straight.
bool WritesStraightColours(const TBitmap& p) {
    return p.PixelFormat() == TPixelFormat::pf32bit && p.AlphaInUse() &&
           (!p.HasBitFields() || p.Masks() == DefaultMasks(TPixelFormat::pf32bit));
}

void WriteRow(TByteWriter& out, const uint8_t* row, size_t stride, int width, bool straighten) {
    if (!straighten) {
        out.Bytes(row, stride);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = row + 4 * x;
        for (int c = 0; c < 3; ++c) out.U8(StraightChannel(p[c], p[3]));
        out.U8(p[3]);
    }
}

}  // namespace

std::vector<uint8_t> WriteBmp(const TBitmap& picture, const TPictureMetadata& metadata) {
    if (picture.Empty()) return {};
    if (const std::vector<uint8_t>* file = BmpWriteBackBytes(picture, metadata)) return *file;
    const TBmpFileInfo info = metadata.bmp.value_or(TBmpFileInfo{});

    const bool core = WritesCoreHeader(picture, info);
    const bool masks = WritesMasks(picture);
    const int bits = BitsPerPixel(picture.PixelFormat());
    const size_t tableEntries = picture.Palette().size();
    const uint32_t entryBytes = core ? 3 : 4;
    const uint32_t headerBytes = core ? dib::kCoreHeaderSize : dib::kInfoHeaderSize;
    const uint32_t pixelOffset = kFileHeaderSize + headerBytes + (masks ? 12 : 0) +
                                 static_cast<uint32_t>(tableEntries) * entryBytes;
    // CheckPictureSize keeps the pixels of any picture well below 4 GiB.
    const uint32_t imageBytes = static_cast<uint32_t>(picture.ByteCount());
    const uint32_t fileBytes = pixelOffset + imageBytes;

    TByteWriter out(fileBytes);
    out.U8('B');
    out.U8('M');
    out.U32(fileBytes);
    out.U32(0);
    out.U32(pixelOffset);
    if (core) {
        out.U32(dib::kCoreHeaderSize);
        out.U16(static_cast<uint16_t>(picture.Width()));
        out.U16(static_cast<uint16_t>(picture.Height()));
        out.U16(1);
        out.U16(static_cast<uint16_t>(bits));
    } else {
        const bool topDown = info.topDown;
        out.U32(dib::kInfoHeaderSize);
        out.U32(static_cast<uint32_t>(picture.Width()));
        out.U32(static_cast<uint32_t>(topDown ? -picture.Height() : picture.Height()));
        out.U16(1);
        out.U16(static_cast<uint16_t>(bits));
        out.U32(masks ? dib::biBitFields : dib::biRgb);
        out.U32(imageBytes);
        out.U32(static_cast<uint32_t>(info.xPelsPerMeter));
        out.U32(static_cast<uint32_t>(info.yPelsPerMeter));
        out.U32(0);  // colours used: 0 = the full table of 2, 16 or 256 entries
        out.U32(0);
    }
    if (masks) {
        const TColorMasks m =
            picture.HasBitFields() ? picture.Masks() : DefaultMasks(picture.PixelFormat());
        out.U32(m.red);
        out.U32(m.green);
        out.U32(m.blue);
    }
    for (const TRGBQuad& c : picture.Palette()) {
        out.U8(c.rgbBlue);
        out.U8(c.rgbGreen);
        out.U8(c.rgbRed);
        if (!core) out.U8(0);
    }
    const bool straighten = WritesStraightColours(picture);
    const bool topDown = !core && info.topDown;
    for (int i = 0; i < picture.Height(); ++i) {
        const int y = topDown ? i : picture.Height() - 1 - i;
        WriteRow(out, picture.ConstScanLine(y), picture.Stride(), picture.Width(), straighten);
    }
    return out.Take();
}

}  // namespace imgrectify
