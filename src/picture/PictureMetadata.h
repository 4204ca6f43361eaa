#pragma once
// What a picture file brings besides its pixels, carried beside the TBitmap by the load and save
// path: the colour profile, the camera's EXIF block, the orientation the stored pixels still
// need, and what a BMP file needs to be written back as it came.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/Bitmap.h"

namespace imgrectify {

// A block larger than this is dropped at load: no photo's profile or camera data comes near it.
inline constexpr size_t kMaxMetadataBlock = size_t{1} << 20;

using TMetadataBlock = std::shared_ptr<const std::vector<uint8_t>>;

// What a picture read from a BMP file needs so that it can be written back as it came.
struct TBmpFileInfo {
    bool coreHeader = false;  // read with the 12-byte header: written back with it
    bool topDown = false;     // the file declared top-down rows: written back top-down
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    // The whole file of a run-length or otherwise compressed BMP, and the pixels it was decoded
    // into. The file is written back byte for byte only while the picture to save still holds
    // those very pixels: the first write to them makes the picture's own copy (copy-on-write).
    std::shared_ptr<const std::vector<uint8_t>> compressedFile;
    TBitmap pixelsAsRead;
};

struct TPictureMetadata {
    // An ICC profile as the file holds it; null when none, or when its header or tag table is
    // damaged (no result should carry a profile other programs misread).
    TMetadataBlock iccProfile;
    // The size of a profile left out for being larger than kMaxMetadataBlock, for telling the user.
    std::optional<uint64_t> droppedProfileBytes;
    // The EXIF block as a TIFF stream ("II*\0" or "MM\0*" first, without JPEG's "Exif\0\0");
    // null when none.
    TMetadataBlock exif;
    // The EXIF orientation (1 to 8) the stored pixels ask for; the load path turns the picture
    // upright and sets it to 1.
    int orientation = 1;
    std::optional<TBmpFileInfo> bmp;
    // The title a document format (PDF) writes into its information; the save path makes it the
    // file's base name when it is empty. Never read from a file.
    std::string documentTitle;

    // Keeps a block of at most kMaxMetadataBlock bytes; an empty or larger one is dropped, and a
    // profile that is no sound ICC profile too.
    void SetIccProfile(std::span<const uint8_t> bytes);
    // Notes that the file's profile of this many bytes is too large to keep.
    void DropLargeProfile(uint64_t bytes);
    void SetExif(std::span<const uint8_t> tiffStream);

    // The camera's focal length converted to 35 mm film, in millimetres, from the EXIF block;
    // nullopt when the block does not state it.
    std::optional<double> FocalLength35mm() const;

    // What a new picture made from this one's pixels (a straightened result) keeps: the profile
    // and the camera data (and the note of a profile left out), nothing of the source file's
    // layout.
    TPictureMetadata ForNewPixels() const;
};

// Whether bytes hold a sound ICC profile: its header states its length and signature, and its
// tag table and every tag lie within it (the checks libpng makes of a PNG's profile).
bool IsSoundIccProfile(std::span<const uint8_t> bytes);

// What the user should hear of the metadata the picture's file had but the picture does not
// keep: one sentence each, from the message table.
std::vector<std::string> MetadataLeftOut(const TPictureMetadata& metadata);

// The bytes of the compressed BMP file picture was read from, when it still holds the pixels
// read from it; nullptr otherwise.
const std::vector<uint8_t>* BmpWriteBackBytes(const TBitmap& picture, const TPictureMetadata& metadata);

}  // namespace imgrectify
