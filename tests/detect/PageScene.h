#pragma once
// Photos of a page with known corners: a printed page (lines of text, a picture, on white, or
// light print on a dark card) placed through a perspective onto a busy desk, then lit unevenly,
// shadowed, blurred, grained and JPEG-compressed as a phone camera would.
#include <array>
#include <cstdint>

#include "detect/PageOutline.h"
#include "picture/Bitmap.h"

namespace imgrectify::testing {

struct TSceneRecipe {
    int width = 1600;
    int height = 1200;
    uint32_t seed = 1;
    bool darkPage = false;     // a dark card on a light desk instead of white paper on a busy one
    bool touchesFrame = false; // one corner on the frame's edge
    bool plainDesk = false;    // an even grey desk
    bool clean = false;        // no light falloff, shadow, blur, grain or JPEG
    bool folded = false;       // folded across the middle and opened: one half shaded, a crease between
    bool magazine = false;     // a smaller page beside a larger glossy magazine with a photo on its cover
    bool pens = false;         // pens lying across two of the page's edges
    bool stack = false;        // the page on top of a stack of sheets whose edges show beside its own
    bool window = false;       // held up before a window: lit from behind, against the bright pane at its top
    bool pane = false;         // on a pale wall beside a larger window of dark, even glass in a light frame
};

struct TPageScene {
    TBitmap picture;  // pf24bit
    // Where the page's corners are: top-left, top-right, bottom-right, bottom-left of the page.
    std::array<TPagePoint, 4> corners;
};

// The same recipe always gives the same scene.
TPageScene MakePageScene(const TSceneRecipe& recipe);

// A picture without a page: uniform random grain, or a blank wall (smooth light, fine grain).
TBitmap NoiseScene(int width, int height, uint32_t seed);
TBitmap BlankWallScene(int width, int height, uint32_t seed);
// A page scanned on a flatbed: upright along the pixel grid on the lid's grey, with the
// scanner's grain and JPEG.
TPageScene ScannedPageScene(int width, int height, uint32_t seed);
// A screenshot of a window showing a photo of small light things on a dark cloth: flat grey
// chrome round a panel along the pixel rows and columns.
TBitmap ScreenshotScene(int width, int height, uint32_t seed);

// Area of the overlap of two convex outlines divided by the area of their union.
double Jaccard(const std::array<TPagePoint, 4>& a, const std::array<TPagePoint, 4>& b);

}  // namespace imgrectify::testing
