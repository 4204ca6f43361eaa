#pragma once
// The pixels of a one-pixel line, clipped to a picture by arithmetic alone.
//
// A line from (x0, y0) to (x1, y1) steps n = max(|dx|, |dy|) times along its major axis and
// covers the pixels of steps i = 0 .. n - 1 (the end point is excluded). Step i lies at
//   major = major0 + sign * i,  minor = minor0 + sign * m(i),  m(i) = floor((2 i d + n - 1) / 2n)
// with d the distance along the minor axis: the ideal line rounded to the nearest pixel, ties
// towards the start, as an integer Bresenham walk gives. Clipping solves for the range of i that
// lands inside the picture, so the cost follows the pixels drawn, not the line's length, and
// the pixels drawn are exactly the in-picture pixels of the unclipped line.
#include <cstdint>

namespace imgrectify {

class TLineWalk {
public:
    // The part of the line inside a width x height picture (coordinates 0 .. size - 1).
    TLineWalk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width, int height);

    // Pixels left to visit.
    int64_t Count() const { return count_; }

    // Calls plot(x, y) for each pixel inside the picture, in order from the start point.
    template <class Plot>
    void ForEach(Plot plot) const {
        int64_t major = major_;
        int64_t minor = minor_;
        int64_t remainder = remainder_;
        for (int64_t k = 0; k < count_; ++k) {
            if (xMajor_)
                plot(static_cast<int>(major), static_cast<int>(minor));
            else
                plot(static_cast<int>(minor), static_cast<int>(major));
            major += majorStep_;
            remainder += twoD_;
            if (remainder >= twoN_) {
                remainder -= twoN_;
                minor += minorStep_;
            }
        }
    }

private:
    bool xMajor_ = true;
    int64_t count_ = 0;
    int64_t major_ = 0;  // first pixel inside the picture
    int64_t minor_ = 0;
    int64_t majorStep_ = 0;
    int64_t minorStep_ = 0;
    int64_t remainder_ = 0;  // (2 i d + n - 1) mod 2n at the first pixel
    int64_t twoD_ = 0;
    int64_t twoN_ = 0;
};

}  // namespace imgrectify
