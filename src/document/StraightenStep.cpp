#include "document/StraightenStep.h"

#include "document/ProportionCheck.h"
#include "engine/SortCorners.h"
#include "picture/Upright.h"

namespace imgrectify {

TStraightenOptions OptionsForPicture(TStraightenOptions options, const TPictureMetadata& metadata,
                                     bool photoAsTaken) {
    if (photoAsTaken && !options.sizing.focalLength35mm) options.sizing.focalLength35mm = metadata.FocalLength35mm();
    return options;
}

TStraightened StraightenStep(const TBitmap& source, const TPictureMetadata& metadata, bool photoAsTaken,
                             const std::array<TPointF, 4>& corners, TCornerOrder order,
                             const TStraightening& choices, int threadCount) {
    TStraightened result;
    result.picture.SetPixelFormat(TPixelFormat::pf24bit);
    const TStraightenOptions options = OptionsForPicture(choices.options, metadata, photoAsTaken);
    result.sizing = StraightenRegion(source, corners, result.picture, order, options, threadCount);
    std::array<TPointF, 4> sorted = corners;
    if (order == TCornerOrder::Sort) SortCorners(sorted);
    result.trueRatio = TrueRatioIfOff(sorted, source.Width(), source.Height(), options, result.sizing);
    result.picture = TurnedClockwise(Enhance(result.picture, choices.enhancement), choices.quarterTurns);
    return result;
}

TBitmap TurnedClockwise(const TBitmap& picture, int quarterTurns) {
    // The EXIF orientations that ask for a turn clockwise by a quarter, a half and three quarters.
    constexpr int kOrientation[] = {1, 6, 3, 8};
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0) return picture;
    return TurnedUpright(picture, kOrientation[turns]);
}

}  // namespace imgrectify
