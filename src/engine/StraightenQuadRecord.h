#pragma once
// The Correct command's computation: order the record's corners, straighten the region.
#include "engine/QuadRecord.h"
#include "engine/RectifyQuad.h"

namespace imgrectify {

class TBitmap;

enum class TCornerOrder { Sort, Keep };

// Orders the record's corners with SortCorners (unless order is Keep) and straightens the
// region they enclose in source into *record.Output. The solve runs before anything looks at
// the size, so a singular outline reports the solver's error (four corners at 0,0: division by
// zero). A result 0 pixels wide or high is refused with Error "所选区域没有面积，无法矫正"
// rather than handed back as an empty picture.
void StraightenQuadRecord(const TBitmap& source, TQuadRecord& record,
                          TCornerOrder order = TCornerOrder::Sort,
                          int threadCount = kAutomaticThreads);

// Error "所选区域没有面积，无法矫正": the outline encloses nothing to straighten.
[[noreturn]] void ThrowNoArea();

}  // namespace imgrectify
