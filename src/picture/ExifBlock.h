#pragma once
// The EXIF block read and edited through libexif. Blocks are TIFF streams ("II*\0" or "MM\0*"
// first), as PNG's eXIf chunk holds them; JPEG's APP1 adds the 6 bytes "Exif\0\0" in front.
// A block libexif cannot read counts as no block: nothing here throws for a damaged one.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imgrectify {

// "Exif\0\0", which opens an EXIF APP1 segment of a JPEG file.
inline constexpr uint8_t kExifApp1Header[6] = {'E', 'x', 'i', 'f', 0, 0};

// The orientation tag of the first image (1 to 8); 1 when the block has none or an invalid one.
int ExifOrientation(std::span<const uint8_t> tiffStream);

// FocalLengthIn35mmFilm in millimetres; nullopt when absent or 0 (unknown).
std::optional<double> ExifFocalLength35mm(std::span<const uint8_t> tiffStream);

// The block for a picture of width x height whose pixels are upright: orientation 1, no
// thumbnail, the pixel-size tags set to the new size (removed where their type cannot hold it).
// Empty when libexif cannot read the block.
std::vector<uint8_t> ExifForUprightPicture(std::span<const uint8_t> tiffStream, int width, int height);

}  // namespace imgrectify
