#pragma once

// Curve fitting: polynomial least squares and cubic splines.

#include <vector>

#include "numeric/array2d.h"

namespace yz::numeric {

inline constexpr std::size_t kMaxLeastSquaresPoints = 200;
inline constexpr std::size_t kMaxSplinePoints = 1'000'000;

// Least-squares polynomial through n points with m = n - 1 coefficients,
// i.e. of degree n - 2, so one degree of freedom is always left:
//   coefficients c_0..c_(m-1) in ascending powers;
//   estimates yEst_i = sum_j c_j x_i^j; residuals_i = y_i - yEst_i;
//   SSE = sum residual^2; standardError s = sqrt(SSE / (n - m)) = sqrt(SSE);
//   coefficientErrors_j = sqrt((s^2 (X^T X)^-1)_jj), X the Vandermonde
//     matrix (pseudo-inverse when X has not full rank);
//   rSquared = 1 - SSE / SST, SST = sum (y - mean y)^2, and 1 when SST = 0;
//   r = +sqrt(max(rSquared, 0));
//   singular = 1 when X has rank < m (singular values below 1e-12 of the
//     largest, after scaling each column to unit length), else 0; the fit
//     still succeeds then, with the minimum-norm coefficients.
struct LeastSquaresFit {
    std::vector<double> coefficients; // n - 1
    std::vector<double> estimates; // n
    std::vector<double> residuals; // n
    double standardError = 0.0;
    std::vector<double> coefficientErrors; // n - 1
    double rSquared = 0.0;
    double r = 0.0;
    int singular = 0;
};

// Fails (fit untouched) when n < 2, n > kMaxLeastSquaresPoints, y.size() != n,
// or a value or a result is not finite.
bool curveFitLeastSquares(const std::vector<double>& x, const std::vector<double>& y, LeastSquaresFit& fit);

// The cubic coefficient table of a natural cubic spline through (x_i, y_i),
// n rows of 4: row i < n-1 (0-based) holds a, b, c, d of
// S_i(t) = a + b u + c u^2 + d u^3, u = t - x_i, on [x_i, x_(i+1)]; the last
// row holds (y_(n-1), S'(x_(n-1)), 0, 0), the straight continuation past
// the last point. n = 2 gives the straight line.
// Fails (table untouched) unless 2 <= n <= kMaxSplinePoints, y.size() == n,
// the caller sized `coefficients` n x 4, x is strictly increasing (in list
// order; nothing is sorted) and every value is finite.
bool curveFitCubicPolynomial(const std::vector<double>& x, const std::vector<double>& y, Array2D& coefficients);

// The value at `abscissa` of the piecewise cubic given by a coefficient table
// in the form above: the row of the interval holding the abscissa is used
// (row 0 before x_0, the last row from x_(n-1) on). Fails (y untouched)
// unless 1 <= n <= kMaxSplinePoints, the table is n x 4, x is strictly
// increasing and all values and the result are finite. An all-zero table
// gives 0 wherever the abscissa lies.
bool curveFitCubicSpline(const std::vector<double>& x, const Array2D& coefficients, double abscissa, double& y);

} // namespace yz::numeric
