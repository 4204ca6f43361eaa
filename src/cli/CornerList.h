#pragma once
// The --corners value: X1,Y1,X2,Y2,X3,Y3,X4,Y4 in picture pixels.
#include <array>
#include <string>

#include "engine/QuadRecord.h"

namespace imgrectify {

// Exactly eight signed 32-bit integers separated by commas; a corner may lie outside the
// picture. Anything else throws EUsageError naming the value at fault.
std::array<TPoint, 4> ParseCorners(const std::string& text);

}  // namespace imgrectify
