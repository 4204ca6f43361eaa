#include "ork/orkmath.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "ork/Extended.h"

namespace imgrectify {

namespace {

struct TPivotBook {
    std::array<int, kMaxSolveSize + 1> count{};  // times each column was chosen
    std::array<int, kMaxSolveSize + 1> row{};    // pivot row of each step
    std::array<int, kMaxSolveSize + 1> column{};  // pivot column of each step
};

// The last entry of largest magnitude among rows not yet pivoted and columns not yet used,
// scanning row by row; ties go to the later entry because the test is >=.
std::pair<int, int> FindPivot(const TFloatMatrix& a, int n, const TPivotBook& book) {
    double largest = 0.0;
    int pivotRow = 0;
    int pivotColumn = 0;
    for (int j = 1; j <= n; ++j) {
        if (book.count[j] == 1) continue;
        for (int k = 1; k <= n; ++k) {
            if (book.count[k] != 0) continue;
            const double entry = a[j][k];
            if (std::isnan(entry)) RaiseMathError(TMathErrorKind::InvalidOperation);
            if (std::fabs(entry) >= largest) {
                largest = std::fabs(entry);
                pivotRow = j;
                pivotColumn = k;
            }
        }
    }
    return {pivotRow, pivotColumn};
}

void ScalePivotRow(TFloatMatrix& a, int n, TFloatVector& b, int s) {
    const double pivot = a[s][s];
    if (pivot == 0.0) RaiseMathError(TMathErrorKind::DivisionByZero);
    const double p = StoreDouble(XDiv(1.0L, pivot));
    a[s][s] = 1.0;
    for (int l = 1; l <= n; ++l) a[s][l] = StoreDouble(XMul(a[s][l], p));
    b[s] = StoreDouble(XMul(b[s], p));
}

void EliminateColumn(TFloatMatrix& a, int n, TFloatVector& b, int s) {
    for (int m = 1; m <= n; ++m) {
        if (m == s) continue;
        const double f = a[m][s];
        a[m][s] = 0.0;
        for (int l = 1; l <= n; ++l) a[m][l] = StoreDouble(XSub(a[m][l], XMul(a[s][l], f)));
        b[m] = StoreDouble(XSub(b[m], XMul(b[s], f)));
    }
}

}  // namespace

void GaussJordanSolve(TFloatMatrix& a, int n, TFloatVector& b, int /*bHigh*/) {
    if (n <= 0) return;
    if (n > kMaxSolveSize) throw std::invalid_argument("GaussJordanSolve: n exceeds 50");
    TPivotBook book;
    for (int i = 1; i <= n; ++i) {
        const auto [r, s] = FindPivot(a, n, book);
        ++book.count[s];
        if (r != s) {
            for (int l = 1; l <= n; ++l) std::swap(a[r][l], a[s][l]);
            std::swap(b[r], b[s]);
        }
        book.row[i] = r;
        book.column[i] = s;
        ScalePivotRow(a, n, b, s);
        EliminateColumn(a, n, b, s);
    }
    // Undo the column order the pivoting implied; b is already in natural order.
    for (int l = n; l >= 1; --l) {
        if (book.row[l] == book.column[l]) continue;
        for (int k = 1; k <= n; ++k) std::swap(a[k][book.row[l]], a[k][book.column[l]]);
    }
}

bool BitIsSet(uint8_t value, uint8_t n) {
    static constexpr std::array<uint8_t, 8> kMasks = {1, 2, 4, 8, 16, 32, 64, 128};
    if (n < 1 || n > 8) return false;
    const uint8_t mask = kMasks[n - 1];
    return static_cast<uint8_t>(value | mask) == value;
}

}  // namespace imgrectify
