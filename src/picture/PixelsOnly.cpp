// The codecs' forms without metadata, for callers that want the pixels alone.
#include "picture/Codecs.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {
namespace {

template <TBitmap (*Read)(TFileBytes, TPictureMetadata&)>
TBitmap PixelsOf(TFileBytes file) {
    TPictureMetadata ignored;
    return Read(file, ignored);
}

}  // namespace

TBitmap ReadBmp(TFileBytes file) { return PixelsOf<ReadBmp>(file); }
TBitmap ReadJpeg(TFileBytes file) { return PixelsOf<ReadJpeg>(file); }
TBitmap ReadPng(TFileBytes file) { return PixelsOf<ReadPng>(file); }
TBitmap ReadTiff(TFileBytes file) { return PixelsOf<ReadTiff>(file); }
TBitmap ReadWebp(TFileBytes file) { return PixelsOf<ReadWebp>(file); }
TBitmap ReadHeif(TFileBytes file) { return PixelsOf<ReadHeif>(file); }
TBitmap ReadAvif(TFileBytes file) { return PixelsOf<ReadAvif>(file); }

std::vector<uint8_t> WriteBmp(const TBitmap& picture) { return WriteBmp(picture, {}); }
std::vector<uint8_t> WriteJpeg(const TBitmap& picture) { return WriteJpeg(picture, {}); }
std::vector<uint8_t> WritePng(const TBitmap& picture) { return WritePng(picture, {}); }
std::vector<uint8_t> WriteWebp(const TBitmap& picture) { return WriteWebp(picture, {}); }

}  // namespace imgrectify
