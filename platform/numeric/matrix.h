#pragma once

// Matrices of doubles.
//
// Every operation returns a new array and leaves its operands alone; an
// empty array is the failure result. Failures: an empty or inconsistent
// operand, shapes that do not fit (add: equal shapes; multiply: columns of A
// = rows of B; inverse: square), a non-finite element in an operand or in
// the result, work beyond the bounds below, and for the inverse a singular
// matrix by the relative pivot test: after LU with partial pivoting the
// matrix counts as singular when min |U_ii| <= n * DBL_EPSILON * max |A_ij|.

#include "numeric/array2d.h"

namespace yz::numeric {

inline constexpr std::size_t kMaxMatrixElements = 4'000'000;
inline constexpr double kMaxMatrixProductWork = 2.0e8; // multiply-adds
inline constexpr std::size_t kMaxInverseOrder = 500;

Array2D matrixMultiply(const Array2D& a, const Array2D& b);
Array2D matrixAdd(const Array2D& a, const Array2D& b);
// `determinant`, when given, receives det(A) on success (0 on failure); a determinant past
// the range of a double is no failure of the inverse and is handed back as an infinity.
Array2D matrixInverse(const Array2D& a, double* determinant = nullptr);
Array2D matrixTranspose(const Array2D& a);
Array2D matrixScale(const Array2D& a, double factor);

namespace detail {
// LU-based inverse and determinant shared with the equation solver; false on
// singular or non-finite input. `a` must be square and non-empty. A determinant that
// overflows is a failure too unless `determinantMayOverflow` (it is then an infinity).
bool luInverse(const Array2D& a, Array2D& inverse, double& determinant, const std::vector<double>* rhs = nullptr,
    std::vector<double>* solution = nullptr, bool determinantMayOverflow = false);
bool allFinite(const std::vector<double>& v);
} // namespace detail

} // namespace yz::numeric
