/*
 * Checks GaussJordanSolve, which works in place: the matrix becomes its inverse and the right-hand
 * side becomes the solution. Systems are built 1-based with markers in the unused slots, so a test
 * can compare results and then see whether the solver wrote outside its range. The failure tests
 * also pin down the error kind, its text and, for singular matrices, the state the arrays are left
 * in. BitIsSet is checked at the end on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ork/MathError.h"
#include "ork/orkmath.h"

namespace imgrectify {
namespace {

// Has an exact double representation and differs from the values used in the tests, so EXPECT_EQ
// can detect any overwrite.
constexpr double kMarker = -12345.5;

// A 1-based system of size n with every index-0 slot holding a marker.
struct System {
    TFloatMatrix a;
    TFloatVector b;
    // The size comes from rhs, and rows are written without a bounds check, so give n rows of n
    // values. For n = 2 the matrix is 3 by 3 and b has four slots: b[1] and b[2] hold values, b[0]
    // and b[3] markers.
    System(std::initializer_list<std::initializer_list<double>> rows, std::initializer_list<double> rhs) {
        const size_t n = rhs.size();
        a.assign(n + 1, std::vector<double>(n + 1, kMarker));
        b.assign(n + 2, kMarker);
        size_t r = 1;
        for (const auto& row : rows) {
            size_t c = 1;
            for (double v : row) a[r][c++] = v;
            ++r;
        }
        size_t i = 1;
        for (double v : rhs) b[i++] = v;
    }
    // Undoes the n + 2 sizing of b, which has a marker at both ends.
    int n() const { return static_cast<int>(b.size()) - 2; }
    void ExpectMarkersKept() const {
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[0][i], kMarker);
            EXPECT_EQ(a[i][0], kMarker);
        }
        EXPECT_EQ(b[0], kMarker);
        EXPECT_EQ(b.back(), kMarker);
    }
};


// Takes the system by reference so that the caller can inspect what the failed solve left behind.
void ExpectDivisionByZero(System& s) {
    try {
        GaussJordanSolve(s.a, s.n(), s.b, s.n() + 1);
        FAIL() << "expected the division-by-zero error";
    } catch (const EMathError& e) {
        EXPECT_EQ(e.Kind(), TMathErrorKind::DivisionByZero);
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
}

TEST(GaussJordanSolve, WorkedThreeByThreeGivesExactSolutionAndInverse) {
    // Row 1 checks as -4*1 + 2*6 - 2*5 = -2. The expected values are compared exactly, without a
    // tolerance.
    System s({{-4, 2, -2}, {-4, 1, 1}, {-4, 2, -1}}, {-2, 7, 3});
    GaussJordanSolve(s.a, 3, s.b, 4);
    EXPECT_EQ(s.b[1], 1.0);
    EXPECT_EQ(s.b[2], 6.0);
    EXPECT_EQ(s.b[3], 5.0);
    const double inverse[3][3] = {{-0.75, -0.5, 1}, {-2, -1, 3}, {-1, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s.a[r + 1][c + 1], inverse[r][c]) << r << "," << c;
    s.ExpectMarkersKept();
}

TEST(GaussJordanSolve, SmallSystems) {
    System two({{1, 2}, {2, 1}}, {3, 3});
    GaussJordanSolve(two.a, 2, two.b, 3);
    EXPECT_EQ(two.b[1], 1.0);
    EXPECT_EQ(two.b[2], 1.0);
    two.ExpectMarkersKept();

    System one({{4}}, {2});
    GaussJordanSolve(one.a, 1, one.b, 2);
    EXPECT_EQ(one.b[1], 0.5);
    EXPECT_EQ(one.a[1][1], 0.25);
    one.ExpectMarkersKept();
}

TEST(GaussJordanSolve, AllZeroMatrixFailsAtFirstPivotWithArraysUnchanged) {
    // Every entry ties at 0; the last one, row 2 column 2, is chosen, so no rows move.
    System s({{0, 0}, {0, 0}}, {7, 9});
    ExpectDivisionByZero(s);
    EXPECT_EQ(s.a[1][1], 0.0);
    EXPECT_EQ(s.a[2][2], 0.0);
    EXPECT_EQ(s.b[1], 7.0);
    EXPECT_EQ(s.b[2], 9.0);
    s.ExpectMarkersKept();
}

TEST(GaussJordanSolve, RankOneMatrixFailsAtSecondPivotLeavingFirstStepDone) {
    System s({{1, 2}, {2, 4}}, {1, 2});
    ExpectDivisionByZero(s);
    // Step 1 pivoted on the 4 at row 2, column 2; step 2 met the exact zero left at row 1,
    // column 1 and stopped before touching it.
    EXPECT_EQ(s.a[1][1], 0.0);
    // With pivot 4, row 2 becomes 2/4 = 0.5 and 1/4 = 0.25, and b[2] becomes 2/4 = 0.5. Taking row
    // 2 twice from row 1 gives 1 - 2*0.5 = 0, 0 - 2*0.25 = -0.5 and b[1] = 1 - 2*0.5 = 0.
    EXPECT_EQ(s.a[1][2], -0.5);
    EXPECT_EQ(s.a[2][1], 0.5);
    EXPECT_EQ(s.a[2][2], 0.25);
    EXPECT_EQ(s.b[1], 0.0);
    EXPECT_EQ(s.b[2], 0.5);
    s.ExpectMarkersKept();
}

TEST(GaussJordanSolve, NearlySingularSystemCompletesInExtendedPrecision) {
    // In plain double arithmetic the third pivot would be an exact zero; the extended
    // evaluation leaves a rounding residue and completes.
    System s({{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, {1, 2, 3});
    ASSERT_NO_THROW(GaussJordanSolve(s.a, 3, s.b, 4));
    // Row 2 is twice row 1, so (5 + t, -2 - 2t, t) solves the system for any t; the expected
    // answer is the one with t = 0.
    EXPECT_NEAR(s.b[1], 5.0, 1e-9);
    EXPECT_NEAR(s.b[2], -2.0, 1e-9);
    EXPECT_NEAR(s.b[3], 0.0, 1e-9);
    s.ExpectMarkersKept();
}

TEST(GaussJordanSolve, NonPositiveSizeTouchesNothing) {
    for (int n : {0, -1, -50}) {
        // A zero matrix would raise an error as soon as a pivot was looked for, so a quiet return
        // shows that no step ran.
        System s({{0, 0}, {0, 0}}, {7, 9});
        GaussJordanSolve(s.a, n, s.b, 3);
        EXPECT_EQ(s.a[1][1], 0.0);
        EXPECT_EQ(s.b[1], 7.0);
        EXPECT_EQ(s.b[2], 9.0);
        s.ExpectMarkersKept();
    }
}

TEST(GaussJordanSolve, NaNInSearchedPartIsInvalidOperation) {
    // NaN compares false with everything, so a search for the largest entry could silently pass
    // over it; an error is required instead.
    System s({{1, std::numeric_limits<double>::quiet_NaN()}, {2, 1}}, {1, 1});
    try {
        GaussJordanSolve(s.a, 2, s.b, 3);
        FAIL();
    } catch (const EMathError& e) {
        EXPECT_EQ(e.Kind(), TMathErrorKind::InvalidOperation);
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
}

TEST(GaussJordanSolve, StoredValueBeyondDoubleRangeIsOverflow) {
    // 1 / 1e-310 exists in the extended format but not as a double.
    System s({{1e-310}}, {1});
    try {
        GaussJordanSolve(s.a, 1, s.b, 2);
        FAIL();
    } catch (const EMathError& e) {
        EXPECT_EQ(e.Kind(), TMathErrorKind::Overflow);
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

TEST(BitIsSet, BitsOneToEightFromTheLeastSignificant) {
    EXPECT_TRUE(BitIsSet(0x01, 1));
    EXPECT_FALSE(BitIsSet(0x01, 2));
    EXPECT_TRUE(BitIsSet(0x80, 8));
    EXPECT_FALSE(BitIsSet(0x7F, 8));
    EXPECT_TRUE(BitIsSet(0x40, 7));
    // Positions outside 1 to 8 give false even when every bit is set.
    for (uint8_t n : {0, 9, 255}) EXPECT_FALSE(BitIsSet(0xFF, n));
}
}  // namespace
}  // namespace imgrectify
