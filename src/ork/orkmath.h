#pragma once
// The utility library's math unit: the dense linear solver and a bit test.
#include <cstdint>
#include <vector>

namespace imgrectify {

// A square matrix addressed [row][column] and a vector, both used 1-based: row 0, column 0 and
// element 0 exist in the storage and are never touched.
using TFloatMatrix = std::vector<std::vector<double>>;
using TFloatVector = std::vector<double>;

// Largest n the solver's bookkeeping holds.
inline constexpr int kMaxSolveSize = 50;

// Solves a.x = b over indices 1..n in place by Gauss-Jordan elimination with full pivoting:
// b receives x and a its inverse. Every operation runs in the extended format and every stored
// value is rounded to double. An exactly zero pivot raises EMathError (division by zero) and
// leaves both arrays as the failing step left them. n <= 0 changes nothing; n above
// kMaxSolveSize is rejected with std::invalid_argument. bHigh, the highest index of b, is not
// consulted.
void GaussJordanSolve(TFloatMatrix& a, int n, TFloatVector& b, int bHigh);

// Bit n (1 = least significant .. 8) of value; false for n outside 1..8.
bool BitIsSet(uint8_t value, uint8_t n);

}  // namespace imgrectify
