// The icon decoder: a directory of images, of which the largest (most pixels, then most bits
// per pixel) becomes a pf32bit picture with alpha in use, its colours multiplied by alpha.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "ork/ByteOrder.h"
#include "ork/Error.h"
#include "picture/BmpDib.h"
#include "picture/Codecs.h"

namespace imgrectify {
namespace {

constexpr TMessage kIconNotValid = TMessage::IconNotValid;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct TIconImage {
    TFileBytes data;
    int64_t width = 0;
    int64_t height = 0;
    int64_t pixels = 0;
    int bits = 0;
    bool png = false;
};

bool StartsWithPng(TFileBytes data) {
    return data.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

// Size and depth from the image's own header: the directory's bytes for them are often wrong.
TIconImage Probe(TFileBytes data) {
    TIconImage image{data};
    TByteReader in(data, kIconNotValid);
    if (StartsWithPng(data)) {
        // Signature, IHDR length and type, then width, height, bit depth, colour type.
        const TFileBytes ihdr = in.Slice(8, 8 + 10);
        in.Require(std::memcmp(ihdr.data() + 4, "IHDR", 4) == 0);
        static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        const uint8_t colourType = std::min<uint8_t>(ihdr[17], 6);
        image.png = true;
        image.width = LoadU32BigEndian(ihdr.data() + 8);
        image.height = LoadU32BigEndian(ihdr.data() + 12);
        // PNG's own limit on a side; it also keeps the product within 64 signed bits.
        in.Require(image.width <= INT32_MAX && image.height <= INT32_MAX);
        image.pixels = image.width * image.height;
        image.bits = ihdr[16] * kChannels[colourType];
        return image;
    }
    const dib::TDibHeader header = dib::ReadDibHeader(in);
    image.width = header.width;
    image.height = header.height / 2;
    image.pixels = image.width * image.height;
    image.bits = header.bitCount;
    return image;
}

std::vector<TIconImage> ReadDirectory(TByteReader& in) {
    in.Require(in.U16() == 0);
    const uint16_t type = in.U16();
    in.Require(type == kIconType || type == kCursorType);
    const uint16_t count = in.U16();
    in.Require(count > 0);
    std::vector<TIconImage> images;
    images.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        in.Skip(8);  // width, height, colours, reserved, planes, bits: taken from the image
        const uint32_t size = in.U32();
        const uint32_t offset = in.U32();
        in.Require(size > 0);
        images.push_back(Probe(in.Slice(offset, size)));
    }
    return images;
}

const TIconImage& Largest(const std::vector<TIconImage>& images) {
    return *std::max_element(images.begin(), images.end(),
                             [](const TIconImage& a, const TIconImage& b) {
                                 return a.pixels != b.pixels ? a.pixels < b.pixels : a.bits < b.bits;
                             });
}

uint8_t Premultiply(uint8_t colour, uint8_t alpha) {
    return static_cast<uint8_t>((colour * alpha + 127) / 255);
}

bool HasOwnAlpha(const TBitmap& colours) {
    if (colours.PixelFormat() != TPixelFormat::pf32bit) return false;
    for (int y = 0; y < colours.Height(); ++y) {
        for (int x = 0; x < colours.Width(); ++x) {
            if (colours.Pixel(x, y).rgbReserved != 0) return true;
        }
    }
    return false;
}

// The AND mask: one bit per pixel, 1 = transparent, bottom row first, rows padded to 4 bytes.
class TAndMask {
public:
    TAndMask(TFileBytes rows, int64_t width, int64_t height)
        : rows_(rows), stride_(dib::StoredRowBytes(width, 1)), height_(height) {}
    bool Transparent(int x, int y) const {
        const uint8_t byte = rows_[static_cast<size_t>(stride_ * (height_ - 1 - y)) + (x >> 3)];
        return ((byte >> (7 - (x & 7))) & 1) != 0;
    }

private:
    TFileBytes rows_;
    uint64_t stride_;
    int64_t height_;
};

TBitmap ComposeWithAlpha(const TBitmap& colours) {
    TBitmap out(colours.Width(), colours.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            const TRGBQuad c = colours.Pixel(x, y);
            const uint8_t a = c.rgbReserved;
            uint8_t* p = row + 4 * x;
            p[0] = Premultiply(c.rgbBlue, a);
            p[1] = Premultiply(c.rgbGreen, a);
            p[2] = Premultiply(c.rgbRed, a);
            p[3] = a;
        }
    }
    out.SetAlphaInUse(true);
    return out;
}

TBitmap ComposeWithMask(const TBitmap& colours, const TAndMask& mask) {
    TBitmap out(colours.Width(), colours.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            if (mask.Transparent(x, y)) continue;  // stays black with alpha 0
            const TRGBQuad c = colours.Pixel(x, y);
            uint8_t* p = row + 4 * x;
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
            p[3] = 255;
        }
    }
    out.SetAlphaInUse(true);
    return out;
}

// A bitmap image: information header with the height of colour and mask rows together, colour
// table, colour rows, then the AND mask rows.
TBitmap DecodeBitmapImage(TFileBytes data) {
    TByteReader in(data, kIconNotValid);
    dib::TDibHeader header = dib::ReadDibHeader(in);
    in.Require(!header.core && !header.topDown);
    in.Require(header.compression == dib::biRgb || header.compression == dib::biBitFields);
    header.height /= 2;
    in.Require(header.height > 0);
    const std::vector<TRGBQuad> table = dib::ReadColorTable(in, header);
    const uint64_t colourOffset = in.Position();
    const TBitmap colours = dib::ReadUncompressedRows(in, colourOffset, header, table);
    if (HasOwnAlpha(colours)) return ComposeWithAlpha(colours);

    const uint64_t maskOffset =
        colourOffset + dib::StoredRowBytes(header.width, header.bitCount) * header.height;
    const uint64_t maskBytes = dib::StoredRowBytes(header.width, 1) * header.height;
    const TAndMask mask(in.Slice(maskOffset, maskBytes), header.width, header.height);
    return ComposeWithMask(colours, mask);
}

// A PNG image: pf32bit with alpha as the PNG decoder gives it for files with alpha, opaque
// otherwise. The PNG decoder's complaints would name the wrong format: its failure is ours.
TBitmap DecodePngImage(const TIconImage& image) {
    CheckPictureSize(image.width, image.height);
    TBitmap picture;
    try {
        picture = ReadPng(image.data);
    } catch (const Error&) {
        throw Error(kIconNotValid);
    }
    if (!picture.AlphaInUse()) {
        picture.SetPixelFormat(TPixelFormat::pf32bit);  // opaque: alpha 255 everywhere
        picture.SetAlphaInUse(true);
    }
    return picture;
}

}  // namespace

TBitmap ReadIco(TFileBytes file) {
    TByteReader in(file, kIconNotValid);
    const std::vector<TIconImage> images = ReadDirectory(in);
    const TIconImage& chosen = Largest(images);
    return chosen.png ? DecodePngImage(chosen) : DecodeBitmapImage(chosen.data);
}

}  // namespace imgrectify
