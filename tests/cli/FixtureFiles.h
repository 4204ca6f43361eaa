#pragma once
// Small picture files of every kind the program opens, made by the test itself: through our own
// encoders where they write the kind, through the format's library or byte by byte otherwise.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify::testing {

// A picture of the given format and size whose pixels vary along both axes; palette formats get
// a gray ramp palette.
TBitmap PatternPicture(TPixelFormat format, int width, int height);

void WriteGrayJpeg(const std::filesystem::path& path, int width, int height);
void WriteRgbaPng(const std::filesystem::path& path, int width, int height);
void WriteGif(const std::filesystem::path& path, int width, int height);
void WriteRgbTiff(const std::filesystem::path& path, int width, int height);
// An 8-bit run-length compressed BMP: one run per row.
std::vector<uint8_t> Rle8BmpFile(int width, int height);
// An icon holding one 32-bit image with its own alpha.
std::vector<uint8_t> Icon32File(int width, int height);

}  // namespace imgrectify::testing
