#pragma once

// Simultaneous linear equations A s = x.

#include <vector>

#include "numeric/array2d.h"

namespace yz::numeric {

// Solves A s = x and gives A's inverse and determinant. Succeeds only when
// A is n x n with 1 <= n <= kMaxInverseOrder, x has n elements, the caller
// sized `solution` to n elements and `inverse` to n x n, every value is
// finite and A is not singular by the relative pivot test of matrix.h.
// On failure the outputs are left exactly as they were.
bool equationsSolveLinear(const Array2D& a, const std::vector<double>& x, std::vector<double>& solution,
    Array2D& inverse, double& determinant);

} // namespace yz::numeric
