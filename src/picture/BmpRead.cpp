// The BMP decoder: a 14-byte file header, then a device-independent bitmap. Uncompressed files
// keep their own depth; compressed ones are decoded to pfDevice and keep the whole file, so an
// unchanged picture is written back exactly as it was read.
#include <memory>

#include "ork/Error.h"
#include "picture/BmpDib.h"
#include "picture/Codecs.h"

namespace imgrectify {
namespace {

constexpr TMessage kBitmapNotValid = TMessage::BitmapNotValid;

bool IsRunLength(uint32_t compression) {
    return compression == dib::biRle8 || compression == dib::biRle4;
}

// The compressed data runs from the pixel offset for the stated image size, or to the end of
// the file when the size is 0 or larger than what the file holds.
TFileBytes CompressedData(const TByteReader& file, uint64_t offset, uint32_t imageSize) {
    const TFileBytes rest = file.Slice(offset, file.Size() - offset);
    if (imageSize == 0 || imageSize > rest.size()) return rest;
    return rest.first(imageSize);
}

// A BMP that wraps a JPEG or PNG file. The wrapped decoder's own complaint would name the
// wrong format, so any failure of it is this file's failure.
TBitmap DecodeEmbedded(const TByteReader& file, uint64_t offset, const dib::TDibHeader& header) {
    CheckPictureSize(header.width, header.height);
    const TFileBytes data = CompressedData(file, offset, header.imageSize);
    TBitmap picture;
    try {
        picture = header.compression == dib::biJpeg ? ReadJpeg(data) : ReadPng(data);
    } catch (const Error&) {
        file.Fail();
    }
    file.Require(picture.Width() == header.width && picture.Height() == header.height);
    picture.SetPixelFormat(TPixelFormat::pfDevice);
    return picture;
}

}  // namespace

TBitmap ReadBmp(TFileBytes file) {
    TByteReader in(file, kBitmapNotValid);
    in.Require(in.U8() == 'B' && in.U8() == 'M');
    in.Skip(8);  // file size and reserved words: often wrong in real files, never needed
    const uint64_t pixelOffset = in.U32();

    const dib::TDibHeader header = dib::ReadDibHeader(in);
    // The pixels may not start inside the headers.
    in.Require(pixelOffset >= in.Position() && pixelOffset <= in.Size());
    const std::vector<TRGBQuad> table = dib::ReadColorTable(in, header);

    TBitmap picture;
    TBmpFileInfo info;
    if (IsRunLength(header.compression)) {
        picture = dib::DecodeRle(in, CompressedData(in, pixelOffset, header.imageSize), header, table);
    } else if (header.compression == dib::biJpeg || header.compression == dib::biPng) {
        picture = DecodeEmbedded(in, pixelOffset, header);
    } else {
        picture = dib::ReadUncompressedRows(in, pixelOffset, header, table);
    }
    if (picture.PixelFormat() == TPixelFormat::pfDevice) {
        info.compressedFile = std::make_shared<const std::vector<uint8_t>>(file.begin(), file.end());
    }
    info.coreHeader = header.core;
    info.topDown = header.topDown;
    info.xPelsPerMeter = header.xPelsPerMeter;
    info.yPelsPerMeter = header.yPelsPerMeter;
    picture.SetBmpInfo(std::move(info));
    return picture;
}

}  // namespace imgrectify
