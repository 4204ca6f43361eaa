#include "app/OutlineRepaintArea.h"

#include <algorithm>
#include <cmath>

namespace imgrectify {

namespace {

struct TSegment {
    double x0, y0, x1, y1;
};

// Cuts the segment to the rectangle [left, right] x [top, bottom] (Liang-Barsky); false when
// nothing of it is inside.
bool ClipSegment(TSegment& s, double left, double top, double right, double bottom) {
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x0 - left, right - s.x0, s.y0 - top, bottom - s.y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    s = {s.x0 + t0 * dx, s.y0 + t0 * dy, s.x0 + t1 * dx, s.y0 + t1 * dy};
    return true;
}

class TTileMarks {
public:
    TTileMarks(TPixelRect clip, int tile)
        : clip_(clip), tile_(tile),
          columns_((clip.right - clip.left + tile - 1) / tile),
          rows_((clip.bottom - clip.top + tile - 1) / tile),
          marks_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0) {}

    // Marks the tiles meeting the pixels [x0, x1] x [y0, y1] (inclusive, picture coordinates).
    void MarkPixels(double x0, double y0, double x1, double y1) {
        const int c0 = Column(x0), c1 = Column(x1), r0 = Row(y0), r1 = Row(y1);
        for (int r = r0; r <= r1; ++r) {
            std::fill(marks_.begin() + Index(c0, r), marks_.begin() + Index(c1, r) + 1, 1);
        }
    }

    std::vector<TPixelRect> Bands() const {
        std::vector<TPixelRect> rects;
        for (int r = 0; r < rows_; ++r) {
            const int32_t top = clip_.top + r * tile_;
            const int32_t bottom = std::min(top + tile_, clip_.bottom);
            for (int c = 0; c < columns_;) {
                if (!marks_[Index(c, r)]) {
                    ++c;
                    continue;
                }
                const int start = c;
                while (c < columns_ && marks_[Index(c, r)]) ++c;
                rects.push_back({clip_.left + start * tile_, top,
                                 std::min(clip_.left + c * tile_, clip_.right), bottom});
            }
        }
        return rects;
    }

private:
    int Column(double x) const {
        return std::clamp(static_cast<int>(std::floor((x - clip_.left) / tile_)), 0, columns_ - 1);
    }
    int Row(double y) const {
        return std::clamp(static_cast<int>(std::floor((y - clip_.top) / tile_)), 0, rows_ - 1);
    }
    size_t Index(int column, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    }

    TPixelRect clip_;
    int tile_;
    int columns_;
    int rows_;
    std::vector<uint8_t> marks_;
};

}  // namespace

std::vector<TPixelRect> OutlineRepaintRects(const std::vector<TQuad>& outlines, TPixelRect clip,
                                            int tileSize) {
    if (clip.Empty() || tileSize <= 0 || outlines.empty()) return {};
    // A drawn pixel lies within one pixel of the ideal line through the corners.
    constexpr double kSlack = 1.0;
    const double step = tileSize / 2.0;
    TTileMarks marks(clip, tileSize);
    for (const TQuad& quad : outlines) {
        for (int i = 1; i <= 4; ++i) {
            const TPoint a = quad.Corner(i);
            const TPoint b = quad.Corner(i % 4 + 1);
            TSegment s{double(a.X), double(a.Y), double(b.X), double(b.Y)};
            if (!ClipSegment(s, clip.left - 2 * kSlack, clip.top - 2 * kSlack,
                             clip.right + 2 * kSlack, clip.bottom + 2 * kSlack)) {
                continue;
            }
            // Pieces no longer than half a tile along either axis, each covered by its box.
            const double length = std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0));
            const int pieces = std::max(1, static_cast<int>(std::ceil(length / step)));
            for (int k = 0; k < pieces; ++k) {
                const double t0 = double(k) / pieces, t1 = double(k + 1) / pieces;
                const double xa = s.x0 + t0 * (s.x1 - s.x0), xb = s.x0 + t1 * (s.x1 - s.x0);
                const double ya = s.y0 + t0 * (s.y1 - s.y0), yb = s.y0 + t1 * (s.y1 - s.y0);
                marks.MarkPixels(std::min(xa, xb) - kSlack, std::min(ya, yb) - kSlack,
                                 std::max(xa, xb) + kSlack, std::max(ya, yb) + kSlack);
            }
        }
    }
    return marks.Bands();
}

}  // namespace imgrectify
