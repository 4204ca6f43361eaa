#pragma once
// One straightening of a file: the Correct command's work as the window's document does it.
#include <array>
#include <optional>
#include <string>

#include "document/StraightenStep.h"
#include "engine/QuadRecord.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

// Loads input as Open does and straightens it with the choices (StraightenStep: the photo's lens,
// the clean-up and the turn by the document's rules): with corners, unless keepOrder first ordered
// as Correct orders them, or, without corners, those of the page detected in the input (rounded to
// whole pixels for the exact filter; ENoPageFound when there is none). The metadata is what saving
// the result keeps. engineThreads only shares out the machine; the result does not depend on it.
TPictureFile StraightenLoaded(const std::string& input, const std::optional<std::array<TPointF, 4>>& corners,
                              bool keepOrder, const TStraightening& choices = {},
                              int engineThreads = kAutomaticThreads);

}  // namespace imgrectify
