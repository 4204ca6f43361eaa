// The fast resampling (ResamplePicture) against the reference evaluation (ReferenceResampleRow row
// by row): identical bytes, identical error kind, identical failing pixel, for generated mappings
// of every kind and every source pixel format, on one and on several threads, with the kernels of
// every instruction set the processor runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/CertifiedMapping.h"
#include "engine/DirectPixels.h"
#include "engine/InstructionSet.h"
#include "engine/Mapping.h"
#include "engine/RectifyQuad.h"
#include "engine/ResampleFast.h"
#include "support/ReferenceResample.h"
#include "ork/MathError.h"
#include "picture/Bitmap.h"

namespace imgrectify {
namespace {

// What a resampling left behind: the output's pixel bytes (rows without padding) and the error.
struct TOutcome {
    std::vector<uint8_t> bytes;
    std::optional<TMathErrorKind> error;
};

std::vector<uint8_t> PixelBytes(const TBitmap& output) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < output.Height(); ++y) {
        const uint8_t* row = output.ConstScanLine(y);
        bytes.insert(bytes.end(), row, row + 3 * output.Width());
    }
    return bytes;
}

TBitmap EmptyOutput(int width, int height) { return TBitmap(width, height, TPixelFormat::pf24bit); }

TOutcome Reference(const TBitmap& source, const TMapping& mapping, int width, int height) {
    TBitmap output = EmptyOutput(width, height);
    TOutcome outcome;
    try {
        for (int j = 0; j < height; ++j) ReferenceResampleRow(source, mapping, j, width, output.ScanLine(j));
    } catch (const EMathError& e) {
        outcome.error = e.Kind();
    }
    outcome.bytes = PixelBytes(output);
    return outcome;
}

// The fast path on a zero-filled output, or on one filled with other bytes (dirty), which it
// must leave as if it had been zero-filled.
TOutcome Fast(const TBitmap& source, const TMapping& mapping, int width, int height, int threads,
              bool dirty = false) {
    TBitmap output = EmptyOutput(width, height);
    if (dirty && output.ByteCount() > 0) std::memset(output.Bits(), 0xA5, output.ByteCount());
    TOutcome outcome;
    try {
        ResamplePicture(source, mapping, output, threads);
    } catch (const EMathError& e) {
        outcome.error = e.Kind();
    }
    outcome.bytes = PixelBytes(output);
    return outcome;
}

// The first pixel, in row-major order, whose reference evaluation fails; -1 when none does.
int64_t FirstFailingPixel(const TMapping& mapping, int width, int height) {
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            try {
                MapPixelExact(mapping, i, j);
            } catch (const EMathError&) {
                return int64_t{j} * width + i;
            }
        }
    }
    return -1;
}

// The first pixel left all zero; every sample of the test sources has a nonzero byte, so this is
// where writing stopped.
int64_t FirstUnwrittenPixel(const std::vector<uint8_t>& bytes) {
    for (size_t p = 0; p + 2 < bytes.size(); p += 3)
        if (bytes[p] == 0 && bytes[p + 1] == 0 && bytes[p + 2] == 0) return static_cast<int64_t>(p / 3);
    return -1;
}

// Source pictures of every pixel format whose every colour has all three channels nonzero.
TBitmap SourcePicture(TPixelFormat format, int width, int height, std::mt19937& random) {
    TBitmap picture(width, height, format);
    std::uniform_int_distribution<int> byte(1, 255);
    if (IsPaletteFormat(format)) {
        std::vector<TRGBQuad> palette(picture.Palette().size());
        for (TRGBQuad& c : palette)
            c = {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                 static_cast<uint8_t>(byte(random)), 0};
        picture.SetPalette(palette);
    }
    if (picture.ByteCount() == 0) return picture;
    uint8_t* bits = picture.Bits();
    for (size_t k = 0; k < picture.ByteCount(); ++k) bits[k] = static_cast<uint8_t>(byte(random));
    if (format == TPixelFormat::pf15bit || format == TPixelFormat::pf16bit) {
        // At least one level in every channel of every pixel.
        for (int y = 0; y < height; ++y) {
            uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
                v |= format == TPixelFormat::pf15bit ? 0x0421 : 0x0821;
                row[2 * x] = static_cast<uint8_t>(v);
                row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
    }
    return picture;
}

struct TCase {
    std::string name;
    TMapping mapping;
    int width = 0;
    int height = 0;
};

// Runs the fast path on 1, 2 and 3 threads and on the automatic choice, and compares each run
// with the reference. Returns the number of pixels the reference wrote, so that callers can see
// the cases were not all failures.
int64_t ExpectSameAsReference(const TBitmap& source, const TCase& c) {
    const TOutcome reference = Reference(source, c.mapping, c.width, c.height);
    const int64_t failing = FirstFailingPixel(c.mapping, c.width, c.height);
    EXPECT_EQ(reference.error.has_value(), failing >= 0) << c.name;
    EXPECT_EQ(FirstUnwrittenPixel(reference.bytes), failing) << c.name;
    const struct {
        int threads;
        bool dirty;
    } runs[] = {{1, false}, {2, false}, {3, false}, {kAutomaticThreads, false}, {1, true}, {2, true}};
    for (const auto& run : runs) {
        const TOutcome fast = Fast(source, c.mapping, c.width, c.height, run.threads, run.dirty);
        const std::string how = ", threads " + std::to_string(run.threads) + (run.dirty ? ", dirty" : "");
        EXPECT_EQ(fast.error, reference.error) << c.name << how;
        EXPECT_EQ(FirstUnwrittenPixel(fast.bytes), failing) << c.name << how;
        EXPECT_TRUE(fast.bytes == reference.bytes) << c.name << how;
    }
    return failing >= 0 ? failing : int64_t{c.width} * c.height;
}

TMapping QuadMapping(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int width, int height) {
    return SolveMapping(p1, p2, p3, p4, width, height);
}

// Mappings from outlines: random corners near and far outside the picture, huge and negative
// coordinates, nearly collinear and nearly coinciding corners. Outlines whose system is singular
// are skipped (the solver's outcome is not the resampler's business).
std::vector<TCase> OutlineCases(std::mt19937& random, int sourceWidth, int sourceHeight) {
    std::vector<TCase> cases;
    std::uniform_int_distribution<int> size(1, 40);
    int count = 0;
    const auto add = [&](const std::string& name, TPoint p1, TPoint p2, TPoint p3, TPoint p4) {
        // Now and then an output wider than one chunk of columns.
        const int w = ++count % 8 == 0 ? 2 * kChunkColumns + size(random) : size(random);
        const int h = size(random);
        try {
            cases.push_back({name, QuadMapping(p1, p2, p3, p4, w, h), w, h});
        } catch (const EMathError&) {
        }
    };
    const auto corner = [&](int lo, int hi) {
        std::uniform_int_distribution<int> d(lo, hi);
        return TPoint{d(random), d(random)};
    };
    for (int k = 0; k < 40; ++k) {
        const int reach = std::max(sourceWidth, sourceHeight) + 8;
        add("near " + std::to_string(k), corner(-8, reach), corner(-8, reach), corner(-8, reach), corner(-8, reach));
        add("far " + std::to_string(k), corner(-5000, 5000), corner(-5000, 5000), corner(-5000, 5000),
            corner(-5000, 5000));
        add("huge " + std::to_string(k), corner(-2000000000, 2000000000), corner(-2000000000, 2000000000),
            corner(-2000000000, 2000000000), corner(-2000000000, 2000000000));
        const TPoint a = corner(-50, 50), b = corner(-50, 50);
        const TPoint nearLine{2 * b.X - a.X, 2 * b.Y - a.Y + (k % 3) - 1};  // on or next to line a-b
        add("collinear " + std::to_string(k), a, b, nearLine, corner(-50, 50));
        const TPoint p = corner(0, 20);
        add("coinciding " + std::to_string(k), p, {p.X + k % 2, p.Y}, {p.X + 1, p.Y + 1}, {p.X, p.Y + k % 3});
    }
    return cases;
}

// Mappings made up directly: magnitudes from tiny to near overflow, exact zeros, small integers
// (which make denominators and numerators vanish exactly at some pixels).
std::vector<TCase> RawCases(std::mt19937& random) {
    std::vector<TCase> cases;
    std::uniform_int_distribution<int> size(1, 24);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> exponent(-1060, 1020);
    std::uniform_real_distribution<double> mantissa(-2, 2);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int k = 0; k < 160; ++k) {
        TCase c{"raw " + std::to_string(k), {}, size(random), size(random)};
        for (int n = 1; n <= 8; ++n) {
            switch (kind(random)) {
                case 0: c.mapping.m[n] = small(random); break;
                case 1: c.mapping.m[n] = std::ldexp(mantissa(random), exponent(random)); break;
                case 2: c.mapping.m[n] = mantissa(random) * 1e-3; break;
                default: c.mapping.m[n] = mantissa(random) * 8; break;
            }
        }
        cases.push_back(c);
    }
    return cases;
}

// Axis-parallel rectangles whose output steps are halves, quarters or whole source pixels, so that
// positions land exactly on (or a rounding away from) integers and half-integers.
std::vector<TCase> HalfStepCases() {
    std::vector<TCase> cases;
    for (int x1 : {0, 3, -2})
        for (int y1 : {0, 5})
            for (int extent : {4, 6, 16})
                for (int stepsPerPixel : {1, 2, 4}) {
                    const int x2 = x1 + extent, y2 = y1 + extent / 2;
                    const int w = extent * stepsPerPixel + 1, h = (extent / 2) * stepsPerPixel + 1;
                    try {
                        cases.push_back({"rectangle " + std::to_string(x1) + "," + std::to_string(y1) + " extent " +
                                             std::to_string(extent) + " steps " + std::to_string(stepsPerPixel),
                                         QuadMapping({x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, w, h), w, h});
                    } catch (const EMathError&) {
                        ADD_FAILURE() << "a rectangle's system is regular";
                    }
                }
    // The mapping of a rectangle written exactly: source = position / 2 - 1, so every second
    // output pixel lands on an integer and the others on a half-integer, on both axes.
    TCase exact{"exact halves", {}, 30, 20};
    exact.mapping.m = {0, 2, 0, 0, 0, 0, 2, 2, 2};
    cases.push_back(exact);
    return cases;
}

// Outlines and rectangles well inside a picture of width x height, so that whole chunks of
// columns sample inside it: rectangles whose positions land on integers and half-integers (on
// the boundaries where rounding and truncation change), tilted outlines, and outlines across
// the picture's border, whose rows have chunks inside and chunks outside.
std::vector<TCase> InsideCases(std::mt19937& random, int width, int height) {
    std::vector<TCase> cases;
    const auto add = [&](const std::string& name, TPoint p1, TPoint p2, TPoint p3, TPoint p4, int w, int h) {
        try {
            cases.push_back({name, QuadMapping(p1, p2, p3, p4, w, h), w, h});
        } catch (const EMathError&) {
            ADD_FAILURE() << name << ": the system is regular";
        }
    };
    for (int stepsPerPixel : {1, 2, 4}) {
        const int x1 = 40, y1 = 30, extent = 96;
        const int x2 = x1 + extent, y2 = y1 + extent / 4;
        add("inside rectangle, steps " + std::to_string(stepsPerPixel), {x1, y1}, {x2, y1}, {x2, y2}, {x1, y2},
            extent * stepsPerPixel + 1, (extent / 4) * stepsPerPixel + 1);
    }
    std::uniform_int_distribution<int> x(8, width - 9), y(8, height - 9), size(150, 420), rows(8, 40);
    for (int k = 0; k < 12; ++k) {
        const TPoint a{x(random), y(random)}, c{x(random), y(random)};
        const TPoint tl{std::min(a.X, c.X), std::min(a.Y, c.Y)}, br{std::max(a.X, c.X), std::max(a.Y, c.Y)};
        const int tilt = k % 5;
        add("inside outline " + std::to_string(k), {tl.X + tilt, tl.Y}, {br.X, tl.Y + tilt}, {br.X - tilt, br.Y},
            {tl.X, br.Y - tilt}, size(random), rows(random));
    }
    add("across the left border", {-60, 20}, {width / 2, 10}, {width / 2 + 5, 60}, {-50, 70}, 400, 30);
    add("across the bottom right corner", {width - 200, height - 60}, {width + 40, height - 50},
        {width + 30, height + 20}, {width - 190, height + 10}, 300, 40);
    return cases;
}

// The comparisons run once per instruction set: the kernels of each are compiled from one source,
// but the compiler may vectorise each differently.
class ResampleDifferential : public ::testing::TestWithParam<TInstructionSet> {
protected:
    void SetUp() override {
        if (GetParam() > WidestInstructionSet()) GTEST_SKIP() << "the processor lacks this instruction set";
        LimitInstructionSet(GetParam());
        ASSERT_EQ(ActiveInstructionSet(), GetParam());
    }
    void TearDown() override { LimitInstructionSet(TInstructionSet::X86_64_V4); }
};

std::string KernelName(const ::testing::TestParamInfo<TInstructionSet>& info) {
    const char* names[] = {"Baseline", "X86_64_V3", "X86_64_V4"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kernels, ResampleDifferential,
                         ::testing::Values(TInstructionSet::Baseline, TInstructionSet::X86_64_V3,
                                           TInstructionSet::X86_64_V4),
                         KernelName);

const TPixelFormat kFormats[] = {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice,
                                 TPixelFormat::pf1bit,  TPixelFormat::pf4bit,  TPixelFormat::pf8bit,
                                 TPixelFormat::pf15bit, TPixelFormat::pf16bit};

TEST_P(ResampleDifferential, OutlinesOnEveryFormatAndSize) {
    std::mt19937 random(20240611);
    int64_t written = 0;
    // Widths 4 and 8 give pf24bit rows without padding, where the last pixel ends the buffer.
    const int sizes[][2] = {{1, 1}, {4, 3}, {8, 2}, {17, 11}, {33, 29}};
    for (TPixelFormat format : kFormats) {
        for (const auto& s : sizes) {
            const TBitmap source = SourcePicture(format, s[0], s[1], random);
            for (const TCase& c : OutlineCases(random, s[0], s[1])) {
                SCOPED_TRACE(std::string(PixelFormatName(format)) + " " + std::to_string(s[0]) + "x" +
                             std::to_string(s[1]));
                written += ExpectSameAsReference(source, c);
            }
        }
    }
    EXPECT_GT(written, 100000);
}

TEST_P(ResampleDifferential, RawMappingsWithEveryErrorKind) {
    std::mt19937 random(7);
    const TBitmap source = SourcePicture(TPixelFormat::pf24bit, 12, 9, random);
    int errors[3] = {};
    int complete = 0;
    for (const TCase& c : RawCases(random)) {
        ExpectSameAsReference(source, c);
        try {
            for (int j = 0; j < c.height; ++j)
                for (int i = 0; i < c.width; ++i) MapPixelExact(c.mapping, i, j);
            ++complete;
        } catch (const EMathError& e) {
            ++errors[static_cast<int>(e.Kind())];
        }
    }
    // The generated mappings reach every outcome.
    EXPECT_GT(complete, 10);
    EXPECT_GT(errors[static_cast<int>(TMathErrorKind::DivisionByZero)], 0);
    EXPECT_GT(errors[static_cast<int>(TMathErrorKind::InvalidOperation)], 0);
    EXPECT_GT(errors[static_cast<int>(TMathErrorKind::Overflow)], 0);
}

TEST_P(ResampleDifferential, HalfStepsOnEveryFormat) {
    std::mt19937 random(3);
    for (TPixelFormat format : kFormats) {
        const TBitmap source = SourcePicture(format, 24, 16, random);
        for (const TCase& c : HalfStepCases()) {
            SCOPED_TRACE(PixelFormatName(format));
            ExpectSameAsReference(source, c);
        }
    }
}

// Chunks whose samples all lie inside the source are read without per-pixel checks; the cases
// reach them, with pixels whose positions are not certain among them, in every direct format,
// with and without row padding (where the last pixel ends the buffer).
TEST_P(ResampleDifferential, ChunksInsideTheSource) {
    std::mt19937 random(23);
    int64_t insideChunks = 0, uncertainInside = 0;
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        for (int width : {640, 643}) {
            const TBitmap source = SourcePicture(format, width, 300, random);
            const TDirectLayout layout = DirectLayoutOf(source);
            for (const TCase& c : InsideCases(random, width, 300)) {
                SCOPED_TRACE(std::string(PixelFormatName(format)) + " " + std::to_string(width) + " " + c.name);
                ExpectSameAsReference(source, c);
                for (int j = 0; j < c.height; ++j) {
                    const TRowMapping row = PrepareRowMapping(c.mapping, j, c.width);
                    for (int first = 0; first < c.width; first += kChunkColumns) {
                        const int count = std::min(kChunkColumns, c.width - first);
                        TChunkAnchors anchors;
                        TChunkPositions positions;
                        if (!row.usable || !AnchorChunk(row, first, count, anchors) ||
                            !LiesInside(layout, anchors, count))
                            continue;
                        ++insideChunks;
                        InterpolateChunk(anchors, count, positions);
                        for (int k = 0; k < count; ++k) uncertainInside += positions.certain[k] == 0;
                    }
                }
            }
        }
    }
    EXPECT_GT(insideChunks, 4000);
    EXPECT_GT(uncertainInside, 100000);
}

// Positions at and beyond 2^15 pixels, which the chunks inside smaller sources never reach: the
// whole width in steps of 24 pixels, and its end in steps of just over one, so that columns
// land everywhere around 2^15.
TEST_P(ResampleDifferential, ChunksInsideAWideSource) {
    std::mt19937 random(29);
    const TBitmap source = SourcePicture(TPixelFormat::pf24bit, 34000, 24, random);
    for (const auto [left, width] : {std::pair{100, 1408}, std::pair{32000, 1887}}) {
        SCOPED_TRACE(left);
        ExpectSameAsReference(source, {"wide", QuadMapping({left, 4}, {33900, 4}, {33900, 20}, {left, 20}, width, 10),
                                       width, 10});
    }
}

TEST_P(ResampleDifferential, FailureInALaterRowKeepsExactlyThePixelsBeforeIt) {
    std::mt19937 random(11);
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf8bit}) {
        const TBitmap source = SourcePicture(format, 64, 64, random);
        // m2 = m3 = 0, m5 = 1, m8 = 37: the denominator -m1 (j - 37) vanishes on row 37, whose
        // numerators do not (division by zero) or do (invalid operation) at its first pixel.
        for (int width : {50, 300}) {
            for (double m7 : {5.0, 37.0}) {
                TCase c{"row 37, m7 " + std::to_string(m7), {}, width, 120};
                c.mapping.m = {0, 1.5, 0, 0, 0.25, 1, 3, m7, 37};
                ASSERT_EQ(FirstFailingPixel(c.mapping, c.width, c.height), 37 * width);
                ExpectSameAsReference(source, c);
            }
        }
        // The denominator 337 - i - j first vanishes at the last pixel of row 38, in the row's
        // third chunk of columns and in the middle of a band of rows.
        TCase c{"pixel 299 of row 38", {}, 300, 64};
        c.mapping.m = {0, 337, 0, 1, -1, 0, 0.5, 0.25, 1};
        ASSERT_EQ(FirstFailingPixel(c.mapping, c.width, c.height), 38 * 300 + 299);
        ExpectSameAsReference(source, c);
    }
}

TEST_P(ResampleDifferential, EmptySources) {
    std::mt19937 random(5);
    const TMapping mapping = QuadMapping({0, 0}, {10, 0}, {10, 10}, {0, 10}, 10, 10);
    for (const TBitmap& source : {TBitmap(), TBitmap(0, 5, TPixelFormat::pf24bit), TBitmap(5, 0, TPixelFormat::pf8bit)})
        ExpectSameAsReference(source, {"empty source", mapping, 10, 10});
}

// RectifyQuad keeps an output's buffer when the size does not change; the result, also after a
// failing solve or a failing pixel, is that of a fresh output.
TEST_P(ResampleDifferential, RectifyQuadIntoAnOutputOfTheSameSize) {
    std::mt19937 random(17);
    const TBitmap source = SourcePicture(TPixelFormat::pf24bit, 300, 200, random);
    const TPoint square[] = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
    const TPoint tilted[] = {{20, 5}, {118, 25}, {100, 120}, {5, 100}};
    const TPoint singular[] = {{0, 0}, {50, 0}, {100, 0}, {0, 40}};  // the solve fails
    const auto outcome = [&](const TPoint* corners, TBitmap& output) {
        TOutcome o;
        try {
            RectifyQuad(source, output, corners[0], corners[1], corners[2], corners[3], 2);
        } catch (const EMathError& e) {
            o.error = e.Kind();
        }
        o.bytes = PixelBytes(output);
        return o;
    };
    for (const TPoint* corners : {tilted, square}) {
        TBitmap fresh;
        const TOutcome expected = outcome(corners, fresh);
        TBitmap reused;
        outcome(square, reused);  // leaves a picture of the same size
        const TOutcome again = outcome(corners, reused);
        EXPECT_EQ(again.error, expected.error);
        EXPECT_TRUE(again.bytes == expected.bytes);
    }
    TBitmap fresh;
    const TOutcome expected = outcome(singular, fresh);
    ASSERT_TRUE(expected.error.has_value());
    TBitmap reused;
    RectifyQuad(source, reused, {0, 0}, {108, 0}, {108, 50}, {0, 50});  // 108 x 50, like the failing one
    ASSERT_EQ(reused.Width(), fresh.Width());
    ASSERT_EQ(reused.Height(), fresh.Height());
    const TOutcome again = outcome(singular, reused);
    EXPECT_EQ(again.error, expected.error);
    EXPECT_TRUE(again.bytes == expected.bytes);
}

// The certificate itself: wherever MapChunk calls a position certain, it is the reference's and
// the reference raises nothing there; and on an ordinary outline nearly every pixel is certain, so
// the comparisons above exercise the fast path rather than its fallback.
TEST_P(ResampleDifferential, CertainPositionsAreTheReferencePositions) {
    std::mt19937 random(99);
    std::vector<TCase> cases = RawCases(random);
    for (const TCase& c : OutlineCases(random, 400, 300)) cases.push_back(c);
    for (const TCase& c : HalfStepCases()) cases.push_back(c);
    int64_t certain = 0, uncertain = 0, wholeRows = 0, rowsByChunk = 0;
    for (const TCase& c : cases) {
        for (int j = 0; j < c.height; ++j) {
            const TRowMapping row = PrepareRowMapping(c.mapping, j, c.width);
            if (!row.usable) continue;
            bool anyCertified = false;
            TChunkPositions chunk;
            for (int first = 0; first < c.width; first += kChunkColumns) {
                const int count = std::min(kChunkColumns, c.width - first);
                if (!MapChunk(row, first, count, chunk)) continue;
                anyCertified = true;
                for (int k = 0; k < count; ++k) {
                    // No pixel of a certified chunk raises, certain or not.
                    TSourcePosition exact;
                    ASSERT_NO_THROW(exact = MapPixelExact(c.mapping, first + k, j)) << c.name;
                    if (!chunk.certain[k]) {
                        ++uncertain;
                        continue;
                    }
                    ++certain;
                    const TSourcePosition fast{chunk.xr[k], chunk.xt[k], chunk.yr[k], chunk.yt[k]};
                    ASSERT_EQ(fast, exact) << c.name << " pixel " << first + k << ", " << j;
                }
            }
            wholeRows += row.certifiedWhole;
            rowsByChunk += anyCertified && !row.certifiedWhole;
        }
    }
    EXPECT_GT(certain, 10000);
    EXPECT_GT(uncertain, 10000);
    // Both certificates are exercised: the row's, and the chunks' own.
    EXPECT_GT(wholeRows, 1000);
    EXPECT_GT(rowsByChunk, 100);
}

TEST(CertifiedMapping, AnOrdinaryOutlineIsAlmostEntirelyCertain) {
    const TPoint p1{200, 150}, p2{3800, 300}, p3{3700, 2850}, p4{300, 2700};
    const TMapping mapping = QuadMapping(p1, p2, p3, p4, 3603, 2552);
    int64_t certain = 0, total = 0;
    for (int j = 0; j < 2552; j += 97) {
        const TRowMapping row = PrepareRowMapping(mapping, j, 3603);
        ASSERT_TRUE(row.usable);
        TChunkPositions chunk;
        for (int first = 0; first < 3603; first += kChunkColumns) {
            const int count = std::min(kChunkColumns, 3603 - first);
            if (MapChunk(row, first, count, chunk))
                for (int k = 0; k < count; ++k) certain += chunk.certain[k];
            total += count;
        }
    }
    EXPECT_GT(certain, total - total / 1000);
}

}  // namespace
}  // namespace imgrectify
