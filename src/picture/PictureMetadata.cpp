#include "picture/PictureMetadata.h"

#include "picture/ExifBlock.h"

namespace imgrectify {
namespace {

TMetadataBlock KeptBlock(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > kMaxMetadataBlock) return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

}  // namespace

void TPictureMetadata::SetIccProfile(std::span<const uint8_t> bytes) { iccProfile = KeptBlock(bytes); }

void TPictureMetadata::SetExif(std::span<const uint8_t> tiffStream) { exif = KeptBlock(tiffStream); }

std::optional<double> TPictureMetadata::FocalLength35mm() const {
    if (!exif) return std::nullopt;
    return ExifFocalLength35mm(*exif);
}

TPictureMetadata TPictureMetadata::ForNewPixels() const {
    TPictureMetadata kept;
    kept.iccProfile = iccProfile;
    kept.exif = exif;
    return kept;
}

const std::vector<uint8_t>* BmpWriteBackBytes(const TBitmap& picture, const TPictureMetadata& metadata) {
    if (!metadata.bmp || !metadata.bmp->compressedFile) return nullptr;
    const TBitmap& read = metadata.bmp->pixelsAsRead;
    if (!picture.SharesPixelsWith(read) || picture.Width() != read.Width() ||
        picture.Height() != read.Height() || picture.PixelFormat() != read.PixelFormat()) {
        return nullptr;
    }
    return metadata.bmp->compressedFile.get();
}

}  // namespace imgrectify
