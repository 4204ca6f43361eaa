#include "picture/JpegMetadata.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "picture/ExifBlock.h"

namespace imgrectify {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
// A segment's length field counts itself: 65535 - 2 bytes of content at most.
constexpr size_t kMaxSegmentContent = 65533;

}  // namespace

void KeepJpegMetadataMarkers(TJpegErrorJump& errors, jpeg_decompress_struct& info) {
    JpegGuarded(errors, [&] {
        jpeg_save_markers(&info, kApp1, 0xFFFF);
        jpeg_save_markers(&info, kApp2, 0xFFFF);
    });
}

void TakeJpegMetadata(TJpegErrorJump& errors, jpeg_decompress_struct& info, TPictureMetadata& metadata) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == kApp1 && marker->data_length > sizeof kExifApp1Header &&
            std::memcmp(marker->data, kExifApp1Header, sizeof kExifApp1Header) == 0) {
            metadata.SetExif({marker->data + sizeof kExifApp1Header,
                              marker->data_length - sizeof kExifApp1Header});
            break;
        }
    }
    JOCTET* profile = nullptr;
    unsigned int profileSize = 0;
    JpegGuarded(errors, [&] {
        if (jpeg_read_icc_profile(&info, &profile, &profileSize) != TRUE) profile = nullptr;
    });
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(profile, &std::free);
    if (profile != nullptr) metadata.SetIccProfile({profile, profileSize});
    if (metadata.exif) metadata.orientation = ExifOrientation(*metadata.exif);
}

std::vector<uint8_t> JpegExifSegment(const TPictureMetadata& metadata, int width, int height) {
    if (!metadata.exif) return {};
    const std::vector<uint8_t> block = ExifForUprightPicture(*metadata.exif, width, height);
    if (block.empty() || block.size() + sizeof kExifApp1Header > kMaxSegmentContent) return {};
    std::vector<uint8_t> segment(std::begin(kExifApp1Header), std::end(kExifApp1Header));
    segment.insert(segment.end(), block.begin(), block.end());
    return segment;
}

void WriteJpegMetadata(jpeg_compress_struct& info, const std::vector<uint8_t>& exifSegment,
                       const TPictureMetadata& metadata) {
    if (!exifSegment.empty()) {
        jpeg_write_marker(&info, kApp1, exifSegment.data(), static_cast<unsigned int>(exifSegment.size()));
    }
    if (metadata.iccProfile) {
        jpeg_write_icc_profile(&info, metadata.iccProfile->data(),
                               static_cast<unsigned int>(metadata.iccProfile->size()));
    }
}

}  // namespace imgrectify
