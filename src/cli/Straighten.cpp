#include "cli/Straighten.h"

#include "engine/SortCorners.h"
#include "ork/Error.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

TBitmap StraightenPicture(const TBitmap& source, std::array<TPoint, 4> corners, bool keepOrder,
                          int engineThreads) {
    if (!keepOrder) SortCorners(corners, 3);
    TBitmap output;
    output.SetPixelFormat(TPixelFormat::pf24bit);
    // The solve comes first, so a singular outline reports the solver's error (four corners at
    // 0,0 fail with division by zero) before its empty size would.
    RectifyQuad(source, output, corners[0], corners[1], corners[2], corners[3], engineThreads);
    if (output.Empty()) throw Error("所选区域没有面积，无法矫正");
    return output;
}

std::string StraightenFile(const std::string& input, const std::string& output,
                           const std::array<TPoint, 4>& corners, bool keepOrder, int engineThreads) {
    const TBitmap source = LoadPictureFromFile(input);
    return SavePictureToFile(StraightenPicture(source, corners, keepOrder, engineThreads), output);
}

}  // namespace imgrectify
