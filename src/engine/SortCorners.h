#pragma once
#include <array>

#include "engine/QuadRecord.h"

namespace imgrectify {

// Highest pass count SortCorners runs.
inline constexpr int kSortCornersPassLimit = 11;

// Brings corners 1..4 into the order top-left, top-right, bottom-right, bottom-left by four
// fixed compare-and-exchange rules applied in passes, stopping after a pass without exchange or
// after the 11th pass. highIndex (3 from the caller) is not consulted. Returns the number of
// passes run, for diagnostics and tests; callers need not look at it.
int SortCorners(std::array<TPoint, 4>& corners, int highIndex = 3);
// The same rules on fractional corners.
int SortCorners(std::array<TPointF, 4>& corners);

}  // namespace imgrectify
