#pragma once
// Which parts of the image control an outline drawing changed: rectangles along the outline's
// edges instead of its bounding box, so a move on a big picture repaints a thin band, not the
// whole visible picture.
#include <cstdint>
#include <vector>

#include "app/QuadOutline.h"

namespace imgrectify {

// A half-open pixel rectangle: left <= x < right, top <= y < bottom.
struct TPixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

// Rectangles within clip that cover every pixel the outlines' lines can touch, made of tiles of
// tileSize pixels aligned to clip's top-left corner. They do not overlap, rectangles of one band
// share top and height, neighbours in a band are merged, and they are sorted by top, then left
// (the banded order a Qt region is built from).
std::vector<TPixelRect> OutlineRepaintRects(const std::vector<TQuad>& outlines, TPixelRect clip,
                                            int tileSize = 16);

}  // namespace imgrectify
