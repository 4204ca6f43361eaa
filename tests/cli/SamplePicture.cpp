#include "SamplePicture.h"

#include <cmath>
#include <cstdint>

namespace imgrectify::testing {

namespace {

// The projective map of the unit square (u, v) onto the page: corner 1 at (0, 0), corner 2
// at (1, 0), corner 3 at (1, 1), corner 4 at (0, 1). Row-major 3 x 3, applied to (u, v, 1).
using TMatrix3 = std::array<double, 9>;

TMatrix3 SquareToQuad(const std::array<TPoint, 4>& q) {
    const double x0 = q[0].X, y0 = q[0].Y, x1 = q[1].X, y1 = q[1].Y;
    const double x2 = q[2].X, y2 = q[2].Y, x3 = q[3].X, y3 = q[3].Y;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
    const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
    const double det = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / det;
    const double h = (dx1 * dy3 - dx3 * dy1) / det;
    return {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
}

// The adjugate: the inverse up to a factor, which the projective division cancels.
TMatrix3 Adjugate(const TMatrix3& m) {
    return {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
            m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
            m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
}

struct TColor {
    uint8_t r, g, b;
};

TColor PageColor(double u, double v) {
    const double cellU = u * 8 - std::floor(u * 8);
    const double cellV = v * 6 - std::floor(v * 6);
    if (cellU < 0.04 || cellV < 0.05 || u > 0.995 || v > 0.993) return {60, 90, 160};
    // Two bars of "text" in the upper half of every cell.
    const bool textRow = (cellV > 0.25 && cellV < 0.35) || (cellV > 0.5 && cellV < 0.6);
    if (textRow && cellU > 0.15 && cellU < 0.85) return {40, 40, 48};
    return {248, 246, 236};
}

TColor DeskColor(int x, int y) {
    return {static_cast<uint8_t>(120 + x / 8), static_cast<uint8_t>(90 + y / 8), 70};
}

}  // namespace

TBitmap MakeSamplePicture() {
    const TMatrix3 toPage = Adjugate(SquareToQuad(kSamplePageCorners));
    TBitmap picture(kSampleWidth, kSampleHeight, TPixelFormat::pf24bit);
    for (int y = 0; y < kSampleHeight; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < kSampleWidth; ++x) {
            const double w = toPage[6] * x + toPage[7] * y + toPage[8];
            const double u = (toPage[0] * x + toPage[1] * y + toPage[2]) / w;
            const double v = (toPage[3] * x + toPage[4] * y + toPage[5]) / w;
            const bool onPage = u >= 0 && u <= 1 && v >= 0 && v <= 1;
            const TColor c = onPage ? PageColor(u, v) : DeskColor(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return picture;
}

}  // namespace imgrectify::testing
