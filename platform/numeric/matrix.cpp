/*
 * Implements dense matrix arithmetic on Array2D and the LU-based inverse, determinant and solve
 * that equationsSolveLinear also calls. Each public operation returns an empty Array2D for empty,
 * inconsistent, oversized or non-finite input, and finiteOrEmpty does the same when a result
 * overflows. luInverse copies A into GSL, factors it with partial pivoting, applies a relative
 * pivot test, then inverts, takes the determinant and optionally solves one right-hand side.
 * matrixInverse then polishes the inverse with one refinement step.
 */
#include "numeric/matrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_permutation.h>
#include <gsl/gsl_vector.h>

#include "numeric/gslguard.h"

namespace yz::numeric {

namespace detail {

bool allFinite(const std::vector<double>& v)
{
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

namespace {

// These holders free the GSL objects on every return path; a null pointer after construction means
// allocation failed, and it is tested before use.
struct GslMatrix {
    gsl_matrix* m = nullptr;
    GslMatrix(std::size_t r, std::size_t c) : m(gsl_matrix_alloc(r, c)) { }
    ~GslMatrix()
    {
        if (m)
            gsl_matrix_free(m);
    }
    GslMatrix(const GslMatrix&) = delete;
    GslMatrix& operator=(const GslMatrix&) = delete;
};
struct GslPermutation {
    gsl_permutation* p = nullptr;
    explicit GslPermutation(std::size_t n) : p(gsl_permutation_alloc(n)) { }
    ~GslPermutation()
    {
        if (p)
            gsl_permutation_free(p);
    }
    GslPermutation(const GslPermutation&) = delete;
    GslPermutation& operator=(const GslPermutation&) = delete;
};
struct GslVector {
    gsl_vector* v = nullptr;
    explicit GslVector(std::size_t n) : v(gsl_vector_alloc(n)) { }
    ~GslVector()
    {
        if (v)
            gsl_vector_free(v);
    }
    GslVector(const GslVector&) = delete;
    GslVector& operator=(const GslVector&) = delete;
};

} // namespace

bool luInverse(const Array2D& a, Array2D& inverse, double& determinant, const std::vector<double>* rhs,
    std::vector<double>* solution, bool determinantMayOverflow)
{
    ensureGslErrorsReturned();
    const std::size_t n = a.rows;
    if (n == 0 || a.cols != n || !a.consistent() || n > kMaxInverseOrder)
        return false;
    if (!allFinite(a.values))
        return false;
    if (rhs && (rhs->size() != n || !allFinite(*rhs)))
        return false;
    GslMatrix lu(n, n), inv(n, n);
    GslPermutation perm(n);
    if (!lu.m || !inv.m || !perm.p)
        return false;
    // maxAbs, the largest |a_ij|, scales the singularity test below.
    double maxAbs = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            gsl_matrix_set(lu.m, i, j, a.at(i, j));
            maxAbs = std::max(maxAbs, std::fabs(a.at(i, j)));
        }
    int sign = 0;
    // The decomposition factors P A = L U with partial pivoting; sign receives the permutation's
    // parity for the determinant.
    if (gsl_linalg_LU_decomp(lu.m, perm.p, &sign) != GSL_SUCCESS)
        return false;
    double minPivot = INFINITY;
    for (std::size_t i = 0; i < n; ++i)
        minPivot = std::min(minPivot, std::fabs(gsl_matrix_get(lu.m, i, i)));
    // A pivot counts as zero unless it is above n * DBL_EPSILON * maxAbs; for n = 3 with entries
    // up to 10, every |U_ii| must exceed about 6.7e-15. The negated form also refuses a NaN pivot.
    if (!(minPivot > static_cast<double>(n) * DBL_EPSILON * maxAbs))
        return false;
    if (gsl_linalg_LU_invert(lu.m, perm.p, inv.m) != GSL_SUCCESS)
        return false;
    Array2D result(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            result.at(i, j) = gsl_matrix_get(inv.m, i, j) + 0.0;
    // The determinant is the product of U's diagonal times sign, which can overflow to infinity
    // while the inverse is fine; only a call passing determinantMayOverflow accepts that.
    const double det = gsl_linalg_LU_det(lu.m, sign);
    if (!allFinite(result.values) || std::isnan(det) || (std::isinf(det) && !determinantMayOverflow))
        return false;
    // The right-hand side is solved with the same LU factors, so no second decomposition is
    // needed.
    if (rhs) {
        GslVector b(n), x(n);
        if (!b.v || !x.v)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            gsl_vector_set(b.v, i, (*rhs)[i]);
        if (gsl_linalg_LU_solve(lu.m, perm.p, b.v, x.v) != GSL_SUCCESS)
            return false;
        std::vector<double> s(n);
        for (std::size_t i = 0; i < n; ++i)
            s[i] = gsl_vector_get(x.v, i) + 0.0;
        if (!allFinite(s))
            return false;
        if (solution)
            *solution = std::move(s);
    }
    // Outputs are assigned only here, so any earlier return leaves inverse and determinant as they
    // were.
    inverse = std::move(result);
    determinant = det + 0.0;
    return true;
}

} // namespace detail

namespace {

bool usable(const Array2D& a)
{
    return !a.empty() && a.consistent() && a.values.size() <= kMaxMatrixElements && detail::allFinite(a.values);
}

// Any non-finite element, such as a product that overflowed to infinity, turns the whole result
// into an empty Array2D.
Array2D finiteOrEmpty(Array2D r)
{
    if (!detail::allFinite(r.values))
        return {};
    for (double& v : r.values)
        v += 0.0; // no negative zeros in results
    return r;
}

} // namespace

Array2D matrixMultiply(const Array2D& a, const Array2D& b)
{
    if (!usable(a) || !usable(b) || a.cols != b.rows)
        return {};
    // The work count is computed in double so it cannot wrap. A 1000 x 1000 times 1000 x 1000
    // product counts 1e9, checked against kMaxMatrixProductWork, and the result size is checked
    // against kMaxMatrixElements.
    const double work = static_cast<double>(a.rows) * static_cast<double>(a.cols) * static_cast<double>(b.cols);
    if (work > kMaxMatrixProductWork
        || static_cast<double>(a.rows) * static_cast<double>(b.cols) > static_cast<double>(kMaxMatrixElements))
        return {};
    try {
        Array2D r(a.rows, b.cols);
        for (std::size_t i = 0; i < a.rows; ++i)
            for (std::size_t k = 0; k < a.cols; ++k) {
                const double aik = a.at(i, k);
                for (std::size_t j = 0; j < b.cols; ++j)
                    r.at(i, j) += aik * b.at(k, j);
            }
        return finiteOrEmpty(std::move(r));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Array2D matrixAdd(const Array2D& a, const Array2D& b)
{
    if (!usable(a) || !usable(b) || a.rows != b.rows || a.cols != b.cols)
        return {};
    try {
        Array2D r = a;
        // a and b have the same rows and cols, so their values line up index for index.
        for (std::size_t i = 0; i < r.values.size(); ++i)
            r.values[i] += b.values[i];
        return finiteOrEmpty(std::move(r));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

namespace {

// The LU inverse is off by a few units in the last places (the inverse of [[1,2,3],[0,1,4],
// [5,6,0]] holds -24.000000000000089 for -24), which a 15-digit text shows. One refinement step
// X + X(I - AX) brings such values to the double nearest the true one. Only the residual
// I - AX needs extended precision (it is the small difference of near-equal values); the
// correction X(I - AX) is small, so doubles carry it well enough. A correction that is not small
// means the step cannot be trusted (a matrix near the singularity bound); the inverse then stays
// as LU gave it.
void refineInverse(const Array2D& a, Array2D& x)
{
    const std::size_t n = a.rows;
    // The residual R = I - A X is built one row at a time; each row accumulates in long double and
    // is rounded to double only when stored.
    std::vector<double> residual(n * n);
    std::vector<long double> row(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(row.begin(), row.end(), 0.0L);
        row[i] = 1.0L;
        for (std::size_t k = 0; k < n; ++k) {
            const long double aik = a.at(i, k);
            for (std::size_t j = 0; j < n; ++j)
                row[j] -= aik * x.at(k, j);
        }
        for (std::size_t j = 0; j < n; ++j)
            residual[i * n + j] = static_cast<double>(row[j]);
    }
    double largest = 0.0;
    for (double v : x.values)
        largest = std::max(largest, std::fabs(v));
    Array2D refined(n, n);
    std::vector<double> correction(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(correction.begin(), correction.end(), 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            const double xik = x.at(i, k);
            const double* r = &residual[k * n];
            for (std::size_t j = 0; j < n; ++j)
                correction[j] += xik * r[j];
        }
        for (std::size_t j = 0; j < n; ++j) {
            // A correction above 1e-9 of the largest inverse entry, or a NaN one, abandons the
            // refinement and keeps the LU inverse. With a largest entry of 24 the limit is 2.4e-8,
            // far above an error of 8.9e-14.
            if (!(std::fabs(correction[j]) <= 1e-9 * largest))
                return;
            // The refined value x_ij + (X R)_ij goes to a separate array, so a row abandoned later
            // leaves x entirely unchanged.
            refined.at(i, j) = x.at(i, j) + correction[j] + 0.0;
        }
    }
    if (detail::allFinite(refined.values))
        x = std::move(refined);
}

} // namespace

Array2D matrixInverse(const Array2D& a, double* determinant)
{
    // The determinant is zeroed first, so every failure reports 0.
    if (determinant)
        *determinant = 0.0;
    if (!usable(a))
        return {};
    try {
        Array2D inverse;
        double det = 0.0;
        // The determinant of an invertible matrix easily overflows (order 400 with 10 on the
        // diagonal); the inverse itself is fine then.
        if (!detail::luInverse(a, inverse, det, nullptr, nullptr, true))
            return {};
        // Refinement runs only after a successful LU and may leave the inverse as it was.
        refineInverse(a, inverse);
        if (determinant)
            *determinant = det;
        return inverse;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Array2D matrixTranspose(const Array2D& a)
{
    if (!usable(a))
        return {};
    try {
        // The result has a.cols rows and a.rows columns, so a 2 x 3 input gives 3 x 2.
        Array2D r(a.cols, a.rows);
        for (std::size_t i = 0; i < a.rows; ++i)
            for (std::size_t j = 0; j < a.cols; ++j)
                r.at(j, i) = a.at(i, j);
        return finiteOrEmpty(std::move(r));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Array2D matrixScale(const Array2D& a, double factor)
{
    // factor must be finite; an overflowing product such as 1e300 * 1e10 empties the result
    // through finiteOrEmpty.
    if (!usable(a) || !std::isfinite(factor))
        return {};
    try {
        Array2D r = a;
        for (double& v : r.values)
            v *= factor;
        return finiteOrEmpty(std::move(r));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace yz::numeric
