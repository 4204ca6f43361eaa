#pragma once
// The --corners value: X1,Y1,X2,Y2,X3,Y3,X4,Y4 in picture pixels.
#include <array>
#include <string>

#include "engine/QuadRecord.h"

namespace imgrectify {

// Exactly eight numbers separated by commas; a corner may lie outside the picture. With
// integersOnly (the exact filter) each must be a signed 32-bit integer, else a decimal number
// (as detected or measured corners are) of magnitude up to 1e9. Anything else throws EUsageError
// naming the value at fault.
std::array<TPointF, 4> ParseCorners(const std::string& text, bool integersOnly);

}  // namespace imgrectify
