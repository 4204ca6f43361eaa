#include "picture/ReducedPicture.h"

#include <vector>

#include "ork/Error.h"
#include "picture/FormatRegistry.h"
#include "picture/JpegReduced.h"
#include "picture/PictureFiles.h"
#include "picture/Upright.h"
#include "picture/WholeFile.h"

namespace imgrectify {

TReducedPicture LoadReducedPicture(const std::string& path, int minLongSide) {
    // Standard() makes a registry by value: keep it while its row is read.
    const TFileFormatRegistry registry = TFileFormatRegistry::Standard();
    const TFileFormat* format = registry.Find(FileExtension(path));
    if (format == nullptr || format->graphicClass != TGraphicClass::TJPEGImage) {
        return {LoadPictureFromFile(path), 1};
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    TPictureMetadata metadata;
    TReducedJpeg jpeg = ReadJpegReduced(bytes, metadata, minLongSide);
    if (metadata.orientation != 1) jpeg.picture = TurnedUpright(jpeg.picture, metadata.orientation);
    return {std::move(jpeg.picture), jpeg.reduction};
}

int ReductionFor(int longSide, int minLongSide) {
    int reduction = 1;
    while (reduction < 8 && minLongSide > 0 && (longSide + 2 * reduction - 1) / (2 * reduction) >= minLongSide) {
        reduction *= 2;
    }
    return reduction;
}

}  // namespace imgrectify
