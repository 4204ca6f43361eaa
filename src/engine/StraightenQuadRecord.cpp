#include "engine/StraightenQuadRecord.h"

#include "engine/SortCorners.h"
#include "ork/Error.h"
#include "picture/Bitmap.h"

namespace imgrectify {

void StraightenQuadRecord(const TBitmap& source, TQuadRecord& record, TCornerOrder order,
                          int threadCount) {
    if (order == TCornerOrder::Sort) SortCorners(record.Corners, 3);
    const auto& c = record.Corners;
    RectifyQuad(source, *record.Output, c[0], c[1], c[2], c[3], threadCount);
    if (record.Output->Empty()) ThrowNoArea();
}

void ThrowNoArea() { throw Error(TMessage::NoAreaToCorrect); }

}  // namespace imgrectify
