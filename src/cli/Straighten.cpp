#include "cli/Straighten.h"

#include "cli/PageCorners.h"
#include "engine/StraightenQuadRecord.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

TBitmap StraightenPicture(const TBitmap& source, std::array<TPoint, 4> corners, bool keepOrder,
                          int engineThreads) {
    TBitmap output;
    output.SetPixelFormat(TPixelFormat::pf24bit);
    TQuadRecord record{corners, &output};
    StraightenQuadRecord(source, record, keepOrder ? TCornerOrder::Keep : TCornerOrder::Sort,
                         engineThreads);
    return output;
}

std::string StraightenFile(const std::string& input, const std::string& output,
                           const std::array<TPoint, 4>& corners, bool keepOrder, int engineThreads) {
    const TPictureFile source = LoadPicture(input);
    return SavePictureToFile(StraightenPicture(source.picture, corners, keepOrder, engineThreads), output,
                             source.metadata.ForNewPixels());
}

std::string StraightenDetectedPage(const std::string& input, const std::string& output, bool keepOrder,
                                   int engineThreads) {
    const TBitmap source = LoadPictureFromFile(input);
    const auto corners = WholePixelCorners(DetectedOutline(source));
    return SavePictureToFile(StraightenPicture(source, corners, keepOrder, engineThreads), output);
}

}  // namespace imgrectify
