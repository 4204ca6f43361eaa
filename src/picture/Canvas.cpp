#include "picture/Canvas.h"

#include "picture/LineWalk.h"
#include "picture/PixelPen.h"

namespace imgrectify {

void TCanvas::MoveTo(int32_t x, int32_t y) {
    penX_ = x;
    penY_ = y;
}

void TCanvas::LineTo(int32_t x, int32_t y) {
    const TLineWalk walk(penX_, penY_, x, y, bitmap_.Width(), bitmap_.Height());
    penX_ = x;
    penY_ = y;
    // A line that misses the picture must not take the pixels for writing: that would unshare
    // them and drop a compressed BMP's original bytes.
    if (walk.Count() == 0) return;

    const TPixelPen pen(bitmap_, penColor_, penMode_);
    uint8_t* bits = bitmap_.Bits();
    const size_t stride = bitmap_.Stride();
    walk.ForEach([&](int px, int py) { pen.Apply(bits + stride * static_cast<size_t>(py), px); });
}

}  // namespace imgrectify
