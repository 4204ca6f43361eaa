#include "engine/SortCorners.h"

#include <cstddef>
#include <utility>

namespace imgrectify {

namespace {

template <class Point>
int SortCornerArray(std::array<Point, 4>& corners) {
    // c(1)..c(4) are corners 1..4.
    auto c = [&corners](int i) -> Point& { return corners[static_cast<size_t>(i - 1)]; };
    bool changed = false;
    auto exchange = [&](int i, int j) {
        std::swap(c(i), c(j));
        changed = true;
    };
    int passes = 0;
    do {
        ++passes;
        changed = false;
        if (c(2).X < c(1).X) exchange(1, 2);
        else if (c(2).X == c(1).X) exchange(1, 4);
        if (c(3).X < c(4).X) exchange(3, 4);
        else if (c(3).X == c(4).X) exchange(1, 4);
        if (c(4).Y < c(1).Y) exchange(1, 4);
        else if (c(4).Y == c(1).Y) exchange(1, 2);
        if (c(3).Y < c(2).Y) exchange(2, 3);
        else if (c(3).Y == c(2).Y) exchange(1, 2);
    } while (passes <= kSortCornersPassLimit - 1 && changed);
    return passes;
}

}  // namespace

int SortCorners(std::array<TPoint, 4>& corners, int /*highIndex*/) { return SortCornerArray(corners); }

int SortCorners(std::array<TPointF, 4>& corners) { return SortCornerArray(corners); }

}  // namespace imgrectify
