#include "picture/PictureMetadata.h"

#include <cstring>

#include "ork/ByteOrder.h"
#include "ork/Error.h"
#include "picture/ExifBlock.h"

namespace imgrectify {
namespace {

TMetadataBlock KeptBlock(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > kMaxMetadataBlock) return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

constexpr size_t kIccHeaderBytes = 128;

}  // namespace

bool IsSoundIccProfile(std::span<const uint8_t> bytes) {
    if (bytes.size() < kIccHeaderBytes + 4 || LoadU32BigEndian(bytes.data()) != bytes.size() ||
        std::memcmp(bytes.data() + 36, "acsp", 4) != 0) {
        return false;
    }
    const uint64_t tags = LoadU32BigEndian(bytes.data() + kIccHeaderBytes);
    if (tags > (bytes.size() - kIccHeaderBytes - 4) / 12) return false;
    for (uint64_t i = 0; i < tags; ++i) {
        const uint8_t* tag = bytes.data() + kIccHeaderBytes + 4 + 12 * i;
        const uint64_t offset = LoadU32BigEndian(tag + 4);
        const uint64_t size = LoadU32BigEndian(tag + 8);
        if (offset < kIccHeaderBytes + 4 + 12 * tags || offset + size > bytes.size()) return false;
    }
    return true;
}

void TPictureMetadata::SetIccProfile(std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxMetadataBlock) {
        DropLargeProfile(bytes.size());
        return;
    }
    iccProfile = IsSoundIccProfile(bytes) ? KeptBlock(bytes) : nullptr;
}

void TPictureMetadata::DropLargeProfile(uint64_t bytes) {
    iccProfile = nullptr;
    droppedProfileBytes = bytes;
}

void TPictureMetadata::SetExif(std::span<const uint8_t> tiffStream) { exif = KeptBlock(tiffStream); }

std::optional<double> TPictureMetadata::FocalLength35mm() const {
    if (!exif) return std::nullopt;
    return ExifFocalLength35mm(*exif);
}

TPictureMetadata TPictureMetadata::ForNewPixels() const {
    TPictureMetadata kept;
    kept.iccProfile = iccProfile;
    kept.exif = exif;
    kept.droppedProfileBytes = droppedProfileBytes;
    return kept;
}

std::vector<std::string> MetadataLeftOut(const TPictureMetadata& metadata) {
    std::vector<std::string> notes;
    if (metadata.droppedProfileBytes) {
        notes.emplace_back(Error(TMessage::LargeProfileLeftOut, {std::to_string(*metadata.droppedProfileBytes),
                                                                 std::to_string(kMaxMetadataBlock)})
                               .what());
    }
    return notes;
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
