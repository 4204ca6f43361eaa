#pragma once
// Decoders and encoders, all in memory: a decoder takes the bytes of a whole file and returns the
// working picture in the pixel format its kind of file gives; an encoder returns the bytes of the
// file to write. Every failure is an Error carrying the message the user sees.
//
// The forms with a TPictureMetadata also carry what the file holds besides its pixels: a decoder
// fills it in (profile, EXIF block, orientation; a damaged block is left out, never a failure),
// an encoder writes what its format can hold of it. Decoders leave the pixels as stored: the load
// path turns them upright.
#include <cstdint>
#include <span>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify {

using TFileBytes = std::span<const uint8_t>;
struct TPictureMetadata;

TBitmap ReadBmp(TFileBytes file, TPictureMetadata& metadata);   // "Bitmap image is not valid"
TBitmap ReadIco(TFileBytes file);                               // "Icon image is not valid"
TBitmap ReadJpeg(TFileBytes file, TPictureMetadata& metadata);  // "JPEG error #%d"
TBitmap ReadPng(TFileBytes file, TPictureMetadata& metadata);   // "This "Portable Network Graphics" image is not valid ..."
TBitmap ReadGif(TFileBytes file);                               // "GIF image is not valid (%s)"
TBitmap ReadTiff(TFileBytes file, TPictureMetadata& metadata);  // "TIFF image is not valid (%s)"
TBitmap ReadWebp(TFileBytes file, TPictureMetadata& metadata);  // "WebP image is not valid (%s)"
TBitmap ReadHeif(TFileBytes file, TPictureMetadata& metadata);  // "HEIF image is not valid (%s)"
TBitmap ReadAvif(TFileBytes file, TPictureMetadata& metadata);  // "AVIF image is not valid (%s)"

// The pixels alone.
TBitmap ReadBmp(TFileBytes file);
TBitmap ReadJpeg(TFileBytes file);
TBitmap ReadPng(TFileBytes file);
TBitmap ReadTiff(TFileBytes file);
TBitmap ReadWebp(TFileBytes file);
TBitmap ReadHeif(TFileBytes file);
TBitmap ReadAvif(TFileBytes file);

// BMP writes no metadata but a compressed BMP's own bytes back (BmpWriteBackBytes).
std::vector<uint8_t> WriteBmp(const TBitmap& picture, const TPictureMetadata& metadata);
std::vector<uint8_t> WriteBmp(const TBitmap& picture);
// JPEG, PNG and WebP give no bytes for a picture of width or height 0. JPEG and PNG write the
// profile and the EXIF block (made fit for upright pixels of the picture's size).
std::vector<uint8_t> WriteJpeg(const TBitmap& picture, const TPictureMetadata& metadata);
std::vector<uint8_t> WriteJpeg(const TBitmap& picture);
std::vector<uint8_t> WritePng(const TBitmap& picture, const TPictureMetadata& metadata);
std::vector<uint8_t> WritePng(const TBitmap& picture);
// Lossy WebP of quality 90; "WebP image could not be written (%s)" when the format cannot hold
// the picture (sides beyond 16383).
std::vector<uint8_t> WriteWebp(const TBitmap& picture, const TPictureMetadata& metadata);
std::vector<uint8_t> WriteWebp(const TBitmap& picture);
// A one-page PDF on the page its proportions match (PdfPageLayout.h), titled metadata.documentTitle;
// "PDF document could not be written (%s)".
std::vector<uint8_t> WritePdf(const TBitmap& picture, const TPictureMetadata& metadata);
// WritePngThreaded with threads 1 (WritePng) writes one deflate stream as libpng makes it; more
// (0 = the machine's cores) filter a large picture's rows on that many threads and deflate them
// whole with libdeflate at the same level (WholeDeflate.h). The bytes then differ, the pixels
// read back do not, and the bytes do not depend on the thread count.
std::vector<uint8_t> WritePngThreaded(const TBitmap& picture, const TPictureMetadata& metadata, int threads);
// WriteWebpThreaded with threads 1 is WriteWebp; more (0 = the machine's cores) let libwebp work on
// its helper thread (the same bytes), and encode a picture of 8 megapixels or more with method 2
// rather than libwebp's 4: on a 24-megapixel photo a quarter of the time, a file 4% smaller and
// 0.6 dB lower in PSNR.
std::vector<uint8_t> WriteWebpThreaded(const TBitmap& picture, const TPictureMetadata& metadata, int threads);

}  // namespace imgrectify
