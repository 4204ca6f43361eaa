#pragma once
// Decoders and encoders, all in memory: a decoder takes the bytes of a whole file and returns the
// working picture in the pixel format its kind of file gives; an encoder returns the bytes of the
// file to write. Every failure is an Error carrying the message the user sees.
#include <cstdint>
#include <span>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify {

using TFileBytes = std::span<const uint8_t>;

TBitmap ReadBmp(TFileBytes file);   // "Bitmap image is not valid"
TBitmap ReadIco(TFileBytes file);   // "Icon image is not valid"
TBitmap ReadJpeg(TFileBytes file);  // "JPEG error #%d"
TBitmap ReadPng(TFileBytes file);   // "This "Portable Network Graphics" image is not valid ..."
TBitmap ReadGif(TFileBytes file);   // "GIF image is not valid (%s)"
TBitmap ReadTiff(TFileBytes file);  // "TIFF image is not valid (%s)"

std::vector<uint8_t> WriteBmp(const TBitmap& picture);
// JPEG and PNG give no bytes for a picture of width or height 0.
std::vector<uint8_t> WriteJpeg(const TBitmap& picture);
std::vector<uint8_t> WritePng(const TBitmap& picture);

}  // namespace imgrectify
