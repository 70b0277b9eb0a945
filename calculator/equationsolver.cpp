/*
 * Solves a linear system through the numeric library and formats its three outputs as the result
 * box text, or gives "" when the library reports failure.
 */
#include "calculator/equationsolver.h"

#include "core/numtext.h"
#include "numeric/equations.h"

#include <algorithm>

namespace yz::calc {

namespace {
constexpr std::size_t kMinOrder = 2;
constexpr std::size_t kMaxOrder = 50;
const QString kLineEnd = QStringLiteral("\r\n");
} // namespace

QString EquationSolver::solveEquations(const DoubleArray& a, const std::vector<double>& x) const
{
    // Examples: a vector of 3 gives 3, an empty one gives 2, and one of 60 is cut to 50.
    const std::size_t m = std::clamp(x.size(), kMinOrder, kMaxOrder);
    std::vector<double> solution(m, 0.0);
    DoubleArray inverse(m, m);
    double determinant = 0.0;
    // The outputs are sized beforehand from m; the library fills them, and a false return drops
    // all three.
    if (!yz::numeric::equationsSolveLinear(a, x, solution, inverse, determinant))
        return QString();
    return equationsResultText(solution, inverse, determinant);
}

QString equationsResultText(const std::vector<double>& solution, const DoubleArray& inverse, double determinant)
{
    QString t = QStringLiteral("x变量解：") + kLineEnd;
    for (double v : solution)
        t += yz::numberToQText(v) + kLineEnd;
    t += kLineEnd + QStringLiteral("x变量系数逆阵：") + kLineEnd;
    for (std::size_t i = 0; i < inverse.rows; ++i) {
        for (std::size_t j = 0; j < inverse.cols; ++j)
            t += yz::numberToQText(inverse.at(i, j)) + QStringLiteral("  ");
        t += kLineEnd + kLineEnd;
    }
    t += QStringLiteral("x矩阵行列式：") + yz::numberToQText(determinant) + kLineEnd;
    return t;
}

} // namespace yz::calc
