/*
 * Solves A s = x through detail::luInverse, which also yields A's inverse and determinant.
 */
#include "numeric/equations.h"

#include <new>

#include "numeric/matrix.h"

namespace yz::numeric {

bool equationsSolveLinear(const Array2D& a, const std::vector<double>& x, std::vector<double>& solution,
    Array2D& inverse, double& determinant)
{
    const std::size_t n = a.rows;
    if (n == 0 || a.cols != n || x.size() != n || solution.size() != n || inverse.rows != n || inverse.cols != n)
        return false;
    try {
        Array2D inv;
        double det = 0.0;
        std::vector<double> s;
        // Results land in locals first, so a failed decomposition or a bad_alloc leaves the
        // caller's solution, inverse and determinant as they were.
        if (!detail::luInverse(a, inv, det, &x, &s))
            return false;
        solution = std::move(s);
        inverse = std::move(inv);
        determinant = det;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace yz::numeric
