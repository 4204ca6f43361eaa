#include "cli/Straighten.h"

#include "picture/PictureFiles.h"

namespace imgrectify {

TBitmap StraightenPicture(const TBitmap& source, const std::array<TPointF, 4>& corners, bool keepOrder,
                          const TStraightenOptions& options, int engineThreads) {
    TBitmap output;
    output.SetPixelFormat(TPixelFormat::pf24bit);
    StraightenRegion(source, corners, output, keepOrder ? TCornerOrder::Keep : TCornerOrder::Sort, options,
                     engineThreads);
    return output;
}

std::string StraightenFile(const std::string& input, const std::string& output,
                           const std::array<TPointF, 4>& corners, bool keepOrder, const TStraightenOptions& options,
                           int engineThreads) {
    const TBitmap source = LoadPictureFromFile(input);
    return SavePictureToFile(StraightenPicture(source, corners, keepOrder, options, engineThreads), output);
}

}  // namespace imgrectify
