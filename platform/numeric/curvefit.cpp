/*
 * Fits a polynomial to points by least squares, builds natural cubic spline coefficients, and
 * evaluates such a spline, all in doubles. curveFitLeastSquares solves for n - 1 coefficients of a
 * column-scaled Vandermonde system through a GSL singular value decomposition held in Gsl, then
 * derives estimates, residuals and error figures. curveFitCubicPolynomial turns strictly
 * increasing knots into an n by 4 table of per-interval cubics, and curveFitCubicSpline evaluates
 * that table at one abscissa against the same knots. Each function writes its output only on
 * success and turns negative zeros into 0 with +0.0.
 */
#include "numeric/curvefit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include "numeric/gslguard.h"
#include "numeric/matrix.h"

namespace yz::numeric {

namespace {

// This also returns false when a neighbour is NaN, because the comparison then fails. A vector of
// one or no elements counts as increasing.
bool strictlyIncreasing(const std::vector<double>& x)
{
    for (std::size_t i = 1; i < x.size(); ++i)
        if (!(x[i] > x[i - 1]))
            return false;
    return true;
}

// Owns the GSL objects of one fit: A (n by m, overwritten by U), V, the singular values, and
// scratch space. Any allocation may give null, so ok() is checked before use. The destructor frees
// only what exists, and copying is deleted.
struct Gsl {
    gsl_matrix* a = nullptr;
    gsl_matrix* v = nullptr;
    gsl_vector* s = nullptr;
    gsl_vector* work = nullptr;
    Gsl(std::size_t n, std::size_t m)
        : a(gsl_matrix_alloc(n, m)), v(gsl_matrix_alloc(m, m)), s(gsl_vector_alloc(m)), work(gsl_vector_alloc(m))
    { }
    ~Gsl()
    {
        if (a)
            gsl_matrix_free(a);
        if (v)
            gsl_matrix_free(v);
        if (s)
            gsl_vector_free(s);
        if (work)
            gsl_vector_free(work);
    }
    bool ok() const { return a && v && s && work; }
    Gsl(const Gsl&) = delete;
    Gsl& operator=(const Gsl&) = delete;
};

} // namespace

bool curveFitLeastSquares(const std::vector<double>& x, const std::vector<double>& y, LeastSquaresFit& fit)
{
    detail::ensureGslErrorsReturned();
    const std::size_t n = x.size();
    if (n < 2 || n > kMaxLeastSquaresPoints || y.size() != n || !detail::allFinite(x) || !detail::allFinite(y))
        return false;
    // With one coefficient fewer than points, the polynomial has degree n - 2 and n - m = 1 degree
    // of freedom is left for s2. It also keeps rows >= columns, as the GSL decomposition requires.
    const std::size_t m = n - 1;
    try {
        // Vandermonde matrix with columns scaled to unit length.
        std::vector<double> design(n * m), norms(m);
        for (std::size_t i = 0; i < n; ++i) {
            double p = 1.0;
            for (std::size_t j = 0; j < m; ++j) {
                design[i * m + j] = p;
                p *= x[i];
            }
        }
        if (!detail::allFinite(design))
            return false;
        // hypot builds each column length without squaring, so high powers of x do not overflow.
        for (std::size_t j = 0; j < m; ++j) {
            double s = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                s = std::hypot(s, design[i * m + j]);
            norms[j] = s > 0.0 ? s : 1.0;
        }
        Gsl g(n, m);
        if (!g.ok())
            return false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < m; ++j)
                gsl_matrix_set(g.a, i, j, design[i * m + j] / norms[j]);
        // A = U S V^T; U overwrites A.
        if (gsl_linalg_SV_decomp(g.a, g.v, g.s, g.work) != GSL_SUCCESS)
            return false;
        // GSL orders singular values decreasingly, so s[0] is the largest. Values at or below
        // 1e-12 of it are left out of the pseudo-inverse and lower the rank.
        const double smax = gsl_vector_get(g.s, 0);
        std::vector<double> inv(m, 0.0);
        std::size_t rank = 0;
        for (std::size_t j = 0; j < m; ++j) {
            const double sj = gsl_vector_get(g.s, j);
            if (sj > 1e-12 * smax && sj > 0.0) {
                inv[j] = 1.0 / sj;
                ++rank;
            }
        }
        // Scaled coefficients c' = V S+ U^T y.
        std::vector<double> uty(m, 0.0), cs(m, 0.0);
        for (std::size_t j = 0; j < m; ++j) {
            double s = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                s += gsl_matrix_get(g.a, i, j) * y[i];
            uty[j] = s * inv[j];
        }
        for (std::size_t k = 0; k < m; ++k) {
            double s = 0.0;
            for (std::size_t j = 0; j < m; ++j)
                s += gsl_matrix_get(g.v, k, j) * uty[j];
            cs[k] = s;
        }
        LeastSquaresFit out;
        out.coefficients.resize(m);
        // This undoes the column scaling. Example: x {0, 1}, y {1, 3} give one column of ones with
        // norm sqrt 2, singular value 1, c' = 2 sqrt 2, and coefficient 2, the mean of y.
        for (std::size_t k = 0; k < m; ++k)
            out.coefficients[k] = cs[k] / norms[k];
        out.estimates.resize(n);
        out.residuals.resize(n);
        double sse = 0.0, mean = 0.0;
        for (double v : y)
            mean += v;
        mean /= static_cast<double>(n);
        double sst = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            double e = 0.0;
            for (std::size_t j = 0; j < m; ++j)
                e += design[i * m + j] * out.coefficients[j];
            out.estimates[i] = e;
            out.residuals[i] = y[i] - e;
            sse += out.residuals[i] * out.residuals[i];
            sst += (y[i] - mean) * (y[i] - mean);
        }
        // Continuing the example: residuals are -1 and 1, sse 2, s2 2, standard error sqrt 2, and
        // the coefficient error sqrt(2 * 1) / sqrt 2 = 1.
        const double s2 = sse / static_cast<double>(n - m);
        out.standardError = std::sqrt(s2);
        out.coefficientErrors.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            // (X^T X)+_kk = sum_j V_kj^2 / s_j^2, unscaled by the column norm.
            double d = 0.0;
            for (std::size_t j = 0; j < m; ++j) {
                const double vkj = gsl_matrix_get(g.v, k, j);
                d += vkj * vkj * inv[j] * inv[j];
            }
            out.coefficientErrors[k] = std::sqrt(s2 * d) / norms[k];
        }
        // When all y are equal, sst is 0 and the fit counts as perfect. r uses rSquared clamped at
        // 0, so a negative rSquared gives r 0.
        out.rSquared = sst > 0.0 ? 1.0 - sse / sst : 1.0;
        out.r = std::sqrt(std::max(out.rSquared, 0.0));
        out.singular = rank < m ? 1 : 0;
        // Any non-finite output refuses the whole fit and leaves fit unchanged.
        for (auto* v : {&out.coefficients, &out.estimates, &out.residuals, &out.coefficientErrors}) {
            if (!detail::allFinite(*v))
                return false;
            for (double& d : *v)
                d += 0.0;
        }
        if (!std::isfinite(out.standardError) || !std::isfinite(out.rSquared) || !std::isfinite(out.r))
            return false;
        out.standardError += 0.0;
        out.rSquared += 0.0;
        out.r += 0.0;
        fit = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool curveFitCubicPolynomial(const std::vector<double>& x, const std::vector<double>& y, Array2D& coefficients)
{
    const std::size_t n = x.size();
    if (n < 2 || n > kMaxSplinePoints || y.size() != n || coefficients.rows != n || coefficients.cols != 4
        || !detail::allFinite(x) || !detail::allFinite(y) || !strictlyIncreasing(x))
        return false;
    try {
        // Natural spline: second derivatives M_0 = M_(n-1) = 0, the inner ones
        // from the tridiagonal system (Thomas algorithm, diagonally dominant).
        std::vector<double> h(n - 1), m2(n, 0.0);
        for (std::size_t i = 0; i + 1 < n; ++i)
            h[i] = x[i + 1] - x[i];
        // Only the n - 2 inner second derivatives are unknown, and unknown i is stored in m2[i +
        // 1]. With two points there is no system, and the spline is a straight line.
        if (n > 2) {
            const std::size_t k = n - 2;
            std::vector<double> diag(k), upper(k), rhs(k);
            for (std::size_t i = 0; i < k; ++i) {
                diag[i] = 2.0 * (h[i] + h[i + 1]);
                upper[i] = h[i + 1];
                rhs[i] = 6.0 * ((y[i + 2] - y[i + 1]) / h[i + 1] - (y[i + 1] - y[i]) / h[i]);
            }
            // This is forward elimination without pivoting, which relies on the diagonal dominance
            // of 2(h_i + h_(i+1)) over its neighbours.
            for (std::size_t i = 1; i < k; ++i) {
                const double w = h[i] / diag[i - 1]; // sub-diagonal entry is h[i]
                diag[i] -= w * upper[i - 1];
                rhs[i] -= w * rhs[i - 1];
            }
            // Back substitution runs i from k - 2 down to 0, and the loop is empty for k = 1.
            m2[k] = rhs[k - 1] / diag[k - 1];
            for (std::size_t i = k - 1; i-- > 0;)
                m2[i + 1] = (rhs[i] - upper[i] * m2[i + 2]) / diag[i];
        }
        Array2D table(n, 4);
        // Row i holds S_i(u) = a + b u + c u^2 + d u^3 with u = t - x_i. Example: x {0, 1}, y {0,
        // 2} give row 0 as 0, 2, 0, 0 and last-row slope 2.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            table.at(i, 0) = y[i];
            table.at(i, 1) = (y[i + 1] - y[i]) / h[i] - h[i] * (2.0 * m2[i] + m2[i + 1]) / 6.0;
            table.at(i, 2) = m2[i] / 2.0;
            table.at(i, 3) = (m2[i + 1] - m2[i]) / (6.0 * h[i]);
        }
        const std::size_t last = n - 1;
        const double hl = h[last - 1];
        // S'(x_last) from the last interval's cubic.
        table.at(last, 0) = y[last];
        // Columns 2 and 3 of the last row keep what Array2D(n, 4) put there. The evaluator uses
        // this row at and beyond the last knot.
        table.at(last, 1) =
            table.at(last - 1, 1) + 2.0 * table.at(last - 1, 2) * hl + 3.0 * table.at(last - 1, 3) * hl * hl;
        if (!detail::allFinite(table.values))
            return false;
        for (double& v : table.values)
            v += 0.0;
        coefficients = std::move(table);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool curveFitCubicSpline(const std::vector<double>& x, const Array2D& coefficients, double abscissa, double& y)
{
    const std::size_t n = x.size();
    if (n < 1 || n > kMaxSplinePoints || coefficients.rows != n || coefficients.cols != 4 || !coefficients.consistent()
        || !std::isfinite(abscissa) || !detail::allFinite(x) || !detail::allFinite(coefficients.values)
        || !strictlyIncreasing(x))
        return false;
    // Row of the last knot not above the abscissa; row 0 before the first.
    const auto it = std::upper_bound(x.begin(), x.end(), abscissa);
    // Example with knots {0, 1, 2}: abscissa 1.5 or 1 gives row 1 with u 0.5 or 0. Abscissa 5
    // gives row 2 with u 3, and -1 gives row 0 with u -1, so the end rows extrapolate.
    const std::size_t row = it == x.begin() ? 0 : static_cast<std::size_t>(it - x.begin()) - 1;
    const double u = abscissa - x[row];
    const double value = coefficients.at(row, 0)
        + u * (coefficients.at(row, 1) + u * (coefficients.at(row, 2) + u * coefficients.at(row, 3)));
    if (!std::isfinite(value))
        return false;
    y = value + 0.0;
    return true;
}

} // namespace yz::numeric
