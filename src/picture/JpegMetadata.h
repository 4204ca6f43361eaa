#pragma once
// The profile and EXIF block of a JPEG file: APP2 "ICC_PROFILE" segments (a profile split over
// as many as it needs, numbered, as the ICC profile format lays down; libjpeg-turbo joins and
// splits them) and the APP1 "Exif" segment.
#include <cstdint>
#include <vector>

#include "picture/JpegErrorJump.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {

// Before jpeg_read_header: keep the APP1 and APP2 segments for TakeJpegMetadata.
void KeepJpegMetadataMarkers(TJpegErrorJump& errors, jpeg_decompress_struct& info);

// After jpeg_read_header: the profile, the EXIF block and its orientation. A damaged profile or
// block is left out.
void TakeJpegMetadata(TJpegErrorJump& errors, jpeg_decompress_struct& info, TPictureMetadata& metadata);

// The APP1 segment's content ("Exif\0\0" and the block made fit for an upright picture of
// width x height); empty when there is no block or it does not fit into one segment.
std::vector<uint8_t> JpegExifSegment(const TPictureMetadata& metadata, int width, int height);

// After jpeg_start_compress, inside a guarded call: the segments, EXIF first.
void WriteJpegMetadata(jpeg_compress_struct& info, const std::vector<uint8_t>& exifSegment,
                       const TPictureMetadata& metadata);

}  // namespace imgrectify
