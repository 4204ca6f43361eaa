// What the smooth filters cost and what they give on every processor: the taps a straightening
// takes stay within a bound of the same result's taps at 1:1 whatever the outline (shrinking,
// folded, far outside, across the horizon), and every kernel level gives the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/Homography.h"
#include "engine/InstructionSet.h"
#include "engine/ResampleFilter.h"
#include "engine/ResampleSmooth.h"
#include "picture/Bitmap.h"

namespace imgrectify {
namespace {

constexpr TResampleFilter kSmooth[] = {TResampleFilter::Linear, TResampleFilter::Cubic, TResampleFilter::Lanczos};

std::string NameOf(TResampleFilter filter) { return std::string(FilterRowOf(filter).name); }

TBitmap NoisePicture(int width, int height, TPixelFormat format, uint32_t seed) {
    TBitmap picture(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (size_t x = 0; x < picture.Stride(); ++x) row[x] = static_cast<uint8_t>(random());
    }
    return picture;
}

struct TOutline {
    std::string name;
    std::array<TPointF, 4> corners;  // top-left, top-right, bottom-right, bottom-left of the result
};

constexpr int kSourceWidth = 800, kSourceHeight = 600;
constexpr int kWidth = 200, kHeight = 150;

TSmoothWork WorkOf(const TBitmap& source, const std::array<TPointF, 4>& corners, TResampleFilter filter,
                   TBitmap& output) {
    output = TBitmap(kWidth, kHeight, TPixelFormat::pf24bit);
    TSmoothWork work;
    ResampleSmooth(source, RectangleToQuad(corners, kWidth, kHeight), *FilterRowOf(filter).kernel, output, 1, &work);
    return work;
}

// Outlines from the kind a user draws to the kind a hostile command line gives; the result is
// always 200 x 150 from an 800 x 600 picture.
const TOutline kOutlines[] = {
    {"shrunk 1.6 times", {{{10, 10}, {330, 10}, {330, 250}, {10, 250}}}},
    {"shrunk 1.9 times", {{{10, 10}, {390, 10}, {390, 295}, {10, 295}}}},
    {"shrunk 3.9 times", {{{0, 0}, {780, 0}, {780, 585}, {0, 585}}}},
    {"squeezed along x only", {{{0, 100}, {799, 100}, {799, 250}, {0, 250}}}},
    {"a tilted page seen from one side", {{{250, 80}, {580, 120}, {640, 560}, {160, 510}}}},
    {"a steep trapezoid", {{{380, 0}, {420, 0}, {799, 599}, {0, 599}}}},
    {"concave", {{{0, 0}, {799, 0}, {200, 200}, {0, 599}}}},
    {"a bow-tie", {{{0, 0}, {799, 599}, {799, 0}, {0, 599}}}},
    {"far outside the picture", {{{-9000, -9000}, {9000, -9000}, {9000, 9000}, {-9000, 9000}}}},
    {"a sliver reaching to the horizon", {{{0, 0}, {799, 0}, {402, 1}, {398, 1}}}},
};

// At most three times the taps of the same result straightened at 1:1, on the picture built
// from the source at most thirteen taps per source pixel (twelve as the levels grow) (the halved copies).
TEST(SmoothWork, NoOutlineTakesMoreThanThreeTimesTheTapsOfOneToOne) {
    const TBitmap source = NoisePicture(kSourceWidth, kSourceHeight, TPixelFormat::pf24bit, 3);
    const std::array<TPointF, 4> oneToOne{{{300.25, 200.5}, {500.25, 200.5}, {500.25, 350.5}, {300.25, 350.5}}};
    TBitmap output;
    for (TResampleFilter filter : kSmooth) {
        const TSmoothWork reference = WorkOf(source, oneToOne, filter, output);
        EXPECT_EQ(reference.pyramidTaps, 0u) << NameOf(filter);
        for (const TOutline& outline : kOutlines) {
            const TSmoothWork work = WorkOf(source, outline.corners, filter, output);
            EXPECT_LE(work.taps, 3 * reference.taps) << NameOf(filter) << ", " << outline.name;
            EXPECT_LE(work.pyramidTaps, uint64_t{13} * kSourceWidth * kSourceHeight) << NameOf(filter) << ", " << outline.name;
        }
    }
}

// A page shrunk 1.5 times across and 3% down its rows: the kernel is stretched across only, and
// takes its own count of taps down the rows, as it would with no shrink there at all.
TEST(SmoothWork, AShrinkOfAFewPerCentAlongOneAxisKeepsTheKernelsOwnTapsAlongIt) {
    const TBitmap source = NoisePicture(kSourceWidth, kSourceHeight, TPixelFormat::pf24bit, 4);
    const std::array<TPointF, 4> corners{{{100, 100}, {400, 100}, {400, 254.5}, {100, 254.5}}};
    TBitmap output;
    for (TResampleFilter filter : kSmooth) {
        const double radius = FilterRowOf(filter).kernel->radius;
        const uint64_t across = 2 * static_cast<uint64_t>(std::ceil(radius * 1.5));
        const uint64_t down = 2 * static_cast<uint64_t>(std::ceil(radius));
        EXPECT_EQ(WorkOf(source, corners, filter, output).taps, uint64_t{kWidth} * kHeight * across * down)
            << NameOf(filter);
    }
}

// The bound is not bought by giving up anti-aliasing: shrunk 3.9 times, a one-pixel
// checkerboard is even grey.
TEST(SmoothWork, TheBoundedFootprintStillAveragesFineDetail) {
    TBitmap board(kSourceWidth, kSourceHeight, TPixelFormat::pf24bit);
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) std::memset(board.ScanLine(y) + 3 * x, (x + y) % 2 ? 255 : 0, 3);
    TBitmap output;
    for (TResampleFilter filter : kSmooth) {
        WorkOf(board, kOutlines[2].corners, filter, output);
        int lowest = 255, highest = 0;
        for (int y = 10; y < kHeight - 10; ++y)
            for (int x = 10; x < kWidth - 10; ++x) {
                lowest = std::min<int>(lowest, output.ConstScanLine(y)[3 * x]);
                highest = std::max<int>(highest, output.ConstScanLine(y)[3 * x]);
            }
        EXPECT_GE(lowest, 120) << NameOf(filter);
        EXPECT_LE(highest, 136) << NameOf(filter);
    }
}

// Every kernel level (compiled from one source, vectorised differently, some with fused
// multiply-adds) gives the same bytes as the portable one, on every footprint the filters take:
// 1:1, stretched, on halved copies, across the border, read straight and through readers.
TEST(SmoothWork, EveryKernelLevelGivesTheSameBytes) {
    const std::vector<TBitmap> sources{NoisePicture(kSourceWidth, kSourceHeight, TPixelFormat::pf24bit, 5),
                                       NoisePicture(kSourceWidth, kSourceHeight, TPixelFormat::pf32bit, 6),
                                       NoisePicture(kSourceWidth, kSourceHeight, TPixelFormat::pf8bit, 7)};
    std::vector<TOutline> outlines(std::begin(kOutlines), std::end(kOutlines));
    outlines.push_back({"enlarged and turned", {{{100.3, 80.7}, {180.1, 95.2}, {170.4, 160.9}, {90.6, 150.2}}}});
    outlines.push_back({"crossing the border", {{{-50.5, -20.25}, {500, 10}, {520, 400}, {-60, 380}}}});
    const TInstructionSet widest = WidestInstructionSet();
    for (const TBitmap& source : sources)
        for (TResampleFilter filter : kSmooth)
            for (const TOutline& outline : outlines) {
                TBitmap portable, wider;
                LimitInstructionSet(TInstructionSet::Baseline);
                WorkOf(source, outline.corners, filter, portable);
                for (TInstructionSet set : {TInstructionSet::X86_64_V3, TInstructionSet::X86_64_V4}) {
                    if (set > widest) continue;
                    LimitInstructionSet(set);
                    WorkOf(source, outline.corners, filter, wider);
                    EXPECT_EQ(std::memcmp(portable.ConstBits(), wider.ConstBits(), portable.Stride() * kHeight), 0)
                        << NameOf(filter) << ", " << outline.name << ", " << BitsPerPixel(source.PixelFormat())
                        << " bits, level " << static_cast<int>(set);
                }
            }
    LimitInstructionSet(TInstructionSet::X86_64_V4);
}

}  // namespace
}  // namespace imgrectify
