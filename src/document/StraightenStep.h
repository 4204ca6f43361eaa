#pragma once
// The one straightening step of the window's Correct and of the command line's straighten: the
// choices, the lens of the photo where the size estimate needs it, the clean-up of the result
// and its turn.
#include <array>
#include <optional>

#include "engine/StraightenRegion.h"
#include "enhance/Enhancement.h"
#include "picture/Bitmap.h"
#include "picture/PictureMetadata.h"

namespace imgrectify {

struct TStraightening {
    TStraightenOptions options;                       // filter and size of the result
    TEnhancement enhancement = TEnhancement::None;    // the clean-up of the result
    int quarterTurns = 0;                             // turns of the result clockwise, 0 to 3
};

struct TStraightened {
    TBitmap picture;  // pf24bit, or what the enhancement gives (Enhance)
    TSizingResult sizing;
    // Sized by the edges while the camera's estimate of the region's width:height differs from
    // the result's (TrueRatioIfOff): that estimate, the page being likely squashed.
    std::optional<double> trueRatio;
};

// The options for straightening a picture that came with metadata. The camera estimate of the
// proportions falls back on the lens the photo was taken with (its EXIF 35 mm focal length) where
// the options name none; a picture already straightened or turned is no longer the photo the lens
// made, so it takes none.
TStraightenOptions OptionsForPicture(TStraightenOptions options, const TPictureMetadata& metadata,
                                     bool photoAsTaken);

// Straightens the region the corners enclose (StraightenRegion, with OptionsForPicture), cleans
// the result up with choices.enhancement (Enhance) and turns it by choices.quarterTurns, last, so
// that a turned result is the unturned one turned pixel for pixel. Throws what StraightenRegion
// and Enhance throw.
TStraightened StraightenStep(const TBitmap& source, const TPictureMetadata& metadata, bool photoAsTaken,
                             const std::array<TPointF, 4>& corners, TCornerOrder order,
                             const TStraightening& choices, int threadCount = kAutomaticThreads);

// The picture turned clockwise by quarterTurns quarter turns (any whole number; 4 is none),
// pixel for pixel, in its own pixel format.
TBitmap TurnedClockwise(const TBitmap& picture, int quarterTurns);

}  // namespace imgrectify
