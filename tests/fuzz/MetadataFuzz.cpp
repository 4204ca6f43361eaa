// Fuzz target: the EXIF and ICC handling. The input becomes the APP1 "Exif" segment and the
// APP2 "ICC_PROFILE" segment of a small valid JPEG: the first byte says where it is cut in
// two, the next two are the profile segment's sequence number and count. Whatever the
// segments hold, the picture loads (a damaged block is dropped, never a failure), turns upright
// by the orientation read, and is saved with the metadata as JPEG, PNG and WebP, each file
// reading back with the picture's size.
#include <algorithm>
#include <cstring>

#include "FuzzTarget.h"
#include "picture/PictureMetadata.h"
#include "picture/Upright.h"

namespace imgrectify::fuzz {
namespace {

constexpr size_t kMaxSegment = 65533;  // a segment's content, its length field excluded

const std::vector<uint8_t>& BaseJpeg() {
    static const std::vector<uint8_t> file = [] {
        TBitmap picture(12, 7, TPixelFormat::pf24bit);
        for (int y = 0; y < picture.Height(); ++y)
            for (size_t i = 0; i < picture.Stride(); ++i) picture.ScanLine(y)[i] = static_cast<uint8_t>(i * 9 + y * 30);
        return WriteJpeg(picture);
    }();
    return file;
}

void AppendSegment(std::vector<uint8_t>& file, uint8_t marker, const std::vector<uint8_t>& content) {
    const size_t length = content.size() + 2;
    file.insert(file.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    file.insert(file.end(), content.begin(), content.end());
}

std::vector<uint8_t> JpegWithSegments(TFileBytes exif, TFileBytes icc, uint8_t sequence, uint8_t count) {
    const std::vector<uint8_t>& base = BaseJpeg();
    std::vector<uint8_t> file(base.begin(), base.begin() + 2);  // SOI
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), exif.begin(), exif.end());
    AppendSegment(file, 0xE1, app1);
    std::vector<uint8_t> app2 = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, sequence, count};
    app2.insert(app2.end(), icc.begin(), icc.end());
    AppendSegment(file, 0xE2, app2);
    file.insert(file.end(), base.begin() + 2, base.end());
    return file;
}

using TReader = TBitmap (*)(TFileBytes, TPictureMetadata&);
using TWriter = std::vector<uint8_t> (*)(const TBitmap&, const TPictureMetadata&);

void SavedAndReadBack(const TBitmap& picture, const TPictureMetadata& metadata, TWriter write, TReader read,
                      const char* what) {
    TPictureMetadata backMetadata;
    WrittenAndReadBack(
        picture, [&](const TBitmap& p) { return write(p, metadata); },
        [&](TFileBytes file) { return read(file, backMetadata); }, what);
    // The written EXIF says the pixels are upright.
    if (backMetadata.orientation != 1) Finding(what);
}

}  // namespace
}  // namespace imgrectify::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace imgrectify;
    using namespace imgrectify::fuzz;
    if (size < 3) return kSkipped;
    const TFileBytes rest(data + 3, size - 3);
    const size_t cut = std::min(rest.size() * data[0] / 255, kMaxSegment - 6);
    const TFileBytes exif = rest.first(cut);
    const TFileBytes icc = rest.subspan(cut, std::min(rest.size() - cut, kMaxSegment - 14));
    const std::vector<uint8_t> file = JpegWithSegments(exif, icc, data[1], data[2]);

    TPictureMetadata metadata;
    TBitmap stored;
    try {
        stored = ReadJpeg(file, metadata);
    } catch (const Error&) {
        Finding("metadata made a valid JPEG fail to load");
    }
    if (metadata.orientation < 1 || metadata.orientation > 8) Finding("orientation outside 1 to 8");
    const TBitmap picture = TurnedUpright(stored, metadata.orientation);
    const bool swapped = metadata.orientation >= 5;
    if (picture.Width() != (swapped ? stored.Height() : stored.Width())) Finding("turned picture's size");
    PictureInvariants(picture);
    (void)metadata.FocalLength35mm();

    const TPictureMetadata kept = metadata.ForNewPixels();
    SavedAndReadBack(picture, kept, WriteJpeg, ReadJpeg, "a JPEG with the metadata does not read back");
    SavedAndReadBack(picture, kept, WritePng, ReadPng, "a PNG with the metadata does not read back");
    SavedAndReadBack(picture, kept, WriteWebp, ReadWebp, "a WebP with the metadata does not read back");
    return 0;
}
