#include "cli/Straighten.h"

#include "cli/PageCorners.h"
#include "detect/DetectedCorners.h"
#include "document/PictureDocument.h"

namespace imgrectify {

namespace {

std::array<TPointF, 4> DetectedCorners(const TBitmap& picture, TResampleFilter filter) {
    const TPageOutline outline = DetectedOutline(picture);
    return CornersToStraighten(WholePixelCorners(outline), outline, filter);
}

}  // namespace

TPictureFile StraightenLoaded(const std::string& input, const std::optional<std::array<TPointF, 4>>& corners,
                              bool keepOrder, const TStraightening& choices, int engineThreads) {
    TPictureDocument document;
    document.Open(LoadPicture(input), input);
    document.SetChoices(choices);
    const std::array<TPointF, 4> outline =
        corners ? *corners : DetectedCorners(document.Picture(), choices.options.filter);
    document.ReplacePicture(
        document.Straighten(outline, keepOrder ? TCornerOrder::Keep : TCornerOrder::Sort, engineThreads).picture);
    return {document.Picture(), document.MetadataToSave()};
}

}  // namespace imgrectify
