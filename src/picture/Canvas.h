#pragma once
// A drawing surface on a TBitmap: a one-pixel solid pen, pen colour and mode, MoveTo/LineTo.
#include <cstdint>

#include "picture/Bitmap.h"
#include "picture/Color.h"

namespace imgrectify {

enum class TPenMode {
    pmCopy,    // the pixel becomes the pen colour
    pmNotXor,  // the pixel becomes NOT (pen XOR pixel); drawing twice restores it
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

    void SetPenColor(TColor color) { penColor_ = color; }
    void SetPenMode(TPenMode mode) { penMode_ = mode; }
    void MoveTo(int32_t x, int32_t y);
    // Draws from the pen position up to but not including (x, y), clipped to the picture, and
    // moves the pen there.
    void LineTo(int32_t x, int32_t y);

private:
    TBitmap& bitmap_;
    TColor penColor_ = 0;
    TPenMode penMode_ = TPenMode::pmCopy;
    int32_t penX_ = 0;
    int32_t penY_ = 0;
};

}  // namespace imgrectify
