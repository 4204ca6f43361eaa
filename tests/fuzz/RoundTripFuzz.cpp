// Fuzz target: a whole session in memory. The first byte picks the decoder (its value modulo
// six: BMP, ICO, JPEG, PNG, GIF, TIFF), the rest is the file. The picture is loaded, written in
// each save format and read back, straightened with fixed corners, and the
// straightened picture written and read back again. Every writer's output must read back as a
// picture of the same size.
#include <array>
#include <string>
#include <vector>

#include "DeclaredSize.h"
#include "FuzzTarget.h"
#include "engine/RectifyQuad.h"
#include "engine/StraightenRegion.h"

namespace imgrectify::fuzz {
namespace {

struct TLoader {
    TSizeProbe probe;
    TDecoder decode;
};

constexpr std::array<TLoader, 6> kLoaders = {{
    {DeclaredPixelsBmp, ReadBmp},
    {DeclaredPixelsIco, ReadIco},
    {DeclaredPixelsJpeg, ReadJpeg},
    {DeclaredPixelsPng, ReadPng},
    {DeclaredPixelsGif, ReadGif},
    {DeclaredPixelsTiff, ReadTiff},
}};

// A tilted quadrilateral partly outside small pictures, so the resampler meets both the
// picture and the white beyond it; its output is about 40 x 30 pixels whatever the source.
// Each input is encoded three times and decoded six: a smaller cap keeps a run's pace.
constexpr int64_t kRoundTripPixelCap = int64_t{1} << 14;

constexpr TPoint kCorners[4] = {{3, 2}, {41, 7}, {37, 33}, {-2, 28}};

void ReadsBackWithSize(const TBitmap& picture, const std::vector<uint8_t>& file, TDecoder decode,
                       const char* what) {
    WrittenAndReadBack(picture, [&](const TBitmap&) { return file; }, decode, what);
}

// A JPEG file cannot hold a side longer than this; the encoder refuses such a picture with its
// message ("JPEG error #41"), as it may. The BMP and PNG writers never refuse a picture.
constexpr int kJpegMaxSide = 65500;
constexpr int kWebpMaxSide = 16383;

using TEncoder = std::vector<uint8_t> (*)(const TBitmap&);

// A writer whose format holds sides up to maxSide: it must write every picture within that and
// read back, and may only refuse, with its message, a picture beyond it.
void ReadsBackWithinItsLimit(const TBitmap& picture, int maxSide, TEncoder write, TDecoder read,
                             const std::string& format) {
    const bool holds = picture.Width() <= maxSide && picture.Height() <= maxSide;
    std::vector<uint8_t> file;
    try {
        file = write(picture);
    } catch (const Error&) {
        if (holds) Finding(("the " + format + " writer refused a picture the format holds").c_str());
        return;
    }
    if (!holds) Finding(("a " + format + " was written with a side the format cannot hold").c_str());
    ReadsBackWithSize(picture, file, read, ("a written " + format + " does not read back").c_str());
}

void SaveInEveryFormat(const TBitmap& picture) {
    ReadsBackWithSize(picture, WriteBmp(picture), ReadBmp, "a written BMP does not read back");
    ReadsBackWithSize(picture, WritePng(picture), ReadPng, "a written PNG does not read back");
    ReadsBackWithinItsLimit(picture, kJpegMaxSide, WriteJpeg, ReadJpeg, "JPEG");
    ReadsBackWithinItsLimit(picture, kWebpMaxSide, WriteWebp, ReadWebp, "WebP");
}

}  // namespace
}  // namespace imgrectify::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace imgrectify;
    using namespace imgrectify::fuzz;
    if (size < 1) return kSkipped;
    const TLoader& loader = kLoaders[data[0] % kLoaders.size()];
    const TFileBytes file(data + 1, size - 1);
    if (SkippedBySize(loader.probe(file), kRoundTripPixelCap)) return kSkipped;
    const TBitmap picture = DecodeOrRefuse(loader.decode, file);
    if (picture.Empty()) return 0;
    SaveInEveryFormat(picture);

    TBitmap straightened;
    try {
        RectifyQuad(picture, straightened, kCorners[0], kCorners[1], kCorners[2], kCorners[3], 1);
    } catch (const Error&) {
        Finding("straightening fixed corners failed");
    }
    if (straightened.PixelFormat() != TPixelFormat::pf24bit || straightened.Empty()) {
        Finding("straightening gave no 24-bit picture");
    }
    SaveInEveryFormat(straightened);

    // The smooth filters read 24- and 32-bit rows straight, with vector reads that must stay
    // within the picture; the fixed outline is also shrunk into a third of its size.
    std::array<TPointF, 4> corners;
    for (size_t k = 0; k < corners.size(); ++k) corners[k] = ToPointF(kCorners[k]);
    for (const TStraightenOptions& options :
         {TStraightenOptions{TResampleFilter::Lanczos, {}}, TStraightenOptions{TResampleFilter::Cubic, {TAspectMode::Size, 1, 13, 10, {}}}}) {
        TBitmap smooth;
        try {
            StraightenRegion(picture, corners, smooth, TCornerOrder::Keep, options, 1);
        } catch (const Error&) {
            Finding("smooth straightening of fixed corners failed");
        }
        if (smooth.PixelFormat() != TPixelFormat::pf24bit || smooth.Empty()) {
            Finding("smooth straightening gave no 24-bit picture");
        }
    }
    return 0;
}
