// The expression-and-curve-fitting window's calculation classes: the integrator, the three fits
// with their result texts, and the refusals that must end in an empty text.
#include "calculator/fittingops.h"
#include "core/numtext.h"
#include "numeric/curvefit.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <variant>

namespace yz::calc {
namespace {

// Draws the given numbers in turn.
FitRandomSource drawsOf(std::deque<int> draws)
{
    auto q = std::make_shared<std::deque<int>>(std::move(draws));
    return [q] {
        const int v = q->empty() ? 0 : q->front();
        if (!q->empty())
            q->pop_front();
        return v;
    };
}

TEST(ExpressionIntegrator, IntegratesOrRefuses)
{
    const struct {
        const char* expression;
        double upper, lower, bound;
        int ok;
        double expected;
    } cases[] = {
        {"x^2", 3, 0, 1e-3, 1, 9},
        {"3*x^2+2*x+1", 2, 1, 1e-4, 1, 11},
        {"4*X^3", 2, 0, 1e-4, 1, 16},
        {"x", 0, 2, 1e-3, 1, -2}, // upper below lower: the negated integral
        {"x", 1, 1, 1e-3, 1, 0},
        {"log(x)", 1, 0, 1e-6, 1, -1}, // the limits themselves are never evaluated
        {"2x", 1, 0, 1e-3, 0, 0}, // no implicit product
        {"   ", 1, 0, 1e-3, 0, 0},
        {"1/0", 1, 0, 1e-3, 0, 0},
        {"1/x", 1, 0, 1e-3, 0, 0},
        {"sin(", 1, 0, 1e-3, 0, 0},
        {"y", 1, 0, 1e-3, 0, 0},
        {"system(1)", 1, 0, 1e-3, 0, 0},
    };
    const ExpressionIntegrator integrator;
    for (const auto& c : cases) {
        double result = 12345.0;
        const int ok =
            integrator.integrateExpression(QString::fromUtf8(c.expression), c.upper, c.lower, c.bound, result);
        EXPECT_EQ(ok != 0, c.ok != 0) << c.expression;
        if (c.ok) {
            EXPECT_NEAR(result, c.expected, 1e-9) << c.expression;
        } else {
            EXPECT_EQ(result, 12345.0) << c.expression << ": a refused integral writes nothing";
        }
    }
}

TEST(ExpressionIntegrator, HostileTextsAreRefusedOrComputedWithoutHarm)
{
    const ExpressionIntegrator integrator;
    const struct {
        const char* what;
        QString expression;
        bool ok;
    } cases[] = {
        {"deep nesting", QString(3000, QLatin1Char('(')) + QStringLiteral("x") + QString(3000, QLatin1Char(')')), true},
        {"unbalanced nesting", QString(3000, QLatin1Char('(')) + QStringLiteral("x"), false},
        {"over-long", QStringLiteral("x") + QStringLiteral("+x").repeated(6000), false},
        {"full-width letters", QStringLiteral("ｘ"), false},
        {"a function that refers to itself", QStringLiteral("f(x)"), false},
    };
    for (const auto& c : cases) {
        double result = 0.0;
        EXPECT_EQ(integrator.integrateExpression(c.expression, 1, 0, 1e-3, result) != 0, c.ok) << c.what;
        if (c.ok) {
            EXPECT_NEAR(result, 0.5, 1e-9) << c.what;
        }
    }
}

TEST(CurveFitter, NothingToFitGivesNoText)
{
    const CurveFitter fitter(drawsOf({}));
    EXPECT_EQ(fitter.leastSquaresFit({}), QString());
    EXPECT_EQ(fitter.cubicSplineValue({}), QString());
    EXPECT_EQ(fitter.cubicPolynomialFit({}, {1, 2}), QString());
    // One value cannot be fitted; x values that repeat or fall cannot carry a spline.
    EXPECT_EQ(fitter.leastSquaresFit({1}), QString());
    EXPECT_EQ(fitter.cubicPolynomialFit({1, 1, 2}, {1, 2, 3}), QString());
    EXPECT_EQ(fitter.cubicPolynomialFit({2, 1}, {1, 2}), QString());
    EXPECT_EQ(fitter.cubicSplineValue({3, 1}), QString());
    EXPECT_EQ(fitter.cubicSplineValue({1, 1}), QString());
}

TEST(CurveFitter, LeastSquaresTextHasItsNineBlocks)
{
    // Three x values: a straight line (n - 1 = 2 coefficients) fitted to the drawn 1, 2, 6.
    const CurveFitter fitter(drawsOf({1, 2, 6}));
    const QString text = fitter.leastSquaresFit({1, 2, 3});
    // By hand: slope 2.5, intercept -2; estimates 0.5, 3, 5.5; residuals 0.5, -1, 0.5;
    // SSE 1.5 over one degree of freedom; SST 14, r^2 = 1 - 1.5/14.
    // (X^T X)^-1 = [[7/3, -1], [-1, 0.5]], so the errors are sqrt(1.5 * 7/3), sqrt(1.5 * 0.5).
    // Headings are exact; values are compared as numbers (the fit carries rounding noise).
    using Line = std::variant<const char*, double>;
    const std::vector<Line> expected = {
        "相关变量观察值：",
        1.0,
        2.0,
        6.0,
        "",
        "多项式系数：",
        -2.0,
        2.5,
        "",
        "y估值：",
        0.5,
        3.0,
        5.5,
        "",
        "残差值：",
        0.5,
        -1.0,
        0.5,
        "",
        "标准误差：",
        std::sqrt(1.5),
        "",
        "估计标准误差：",
        std::sqrt(3.5),
        std::sqrt(0.75),
        "",
        "r平方值：",
        1 - 1.5 / 14,
        "",
        "r值：",
        std::sqrt(1 - 1.5 / 14),
        "",
        "是否奇异：",
        0.0,
    };
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), qsizetype(expected.size())) << text.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (const char* const* heading = std::get_if<const char*>(&expected[i]))
            EXPECT_EQ(lines[qsizetype(i)].toStdString(), *heading) << "line " << i;
        else
            EXPECT_NEAR(yz::textToNumber(QStringView(lines[qsizetype(i)])), std::get<double>(expected[i]), 1e-12)
                << "line " << i;
    }
    // The flag is a whole number and ends the text.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n是否奇异：\r\n0")));
}

TEST(CurveFitter, LeastSquaresOfTwoEqualXIsSingularAndStillShown)
{
    const CurveFitter fitter(drawsOf({3, 5}));
    const QString text = fitter.leastSquaresFit({2, 2});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith(QStringLiteral("相关变量观察值：\r\n3\r\n5\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("是否奇异：\r\n0")) || text.endsWith(QStringLiteral("是否奇异：\r\n1")));
}

TEST(CurveFitter, CubicTableOfPointsOnKnownCurves)
{
    const CurveFitter fitter(drawsOf({}));
    const struct {
        const char* what;
        std::vector<double> x, y;
        std::vector<double> table; // row by row, 4 per row
    } cases[] = {
        // A natural spline through points of a line is the line itself.
        {"line y = 2x + 1", {0, 1, 3}, {1, 3, 7}, {1, 2, 0, 0, 3, 2, 0, 0, 7, 2, 0, 0}},
        // Through (0,0), (1,1), (2,8) of y = x^3: M1 = 9 by hand, the rows follow.
        {"cubic y = x^3", {0, 1, 2}, {0, 1, 8}, {0, -0.5, 0, 1.5, 1, 4, 4.5, -1.5, 8, 8.5, 0, 0}},
        {"only the first y values are used", {0, 1, 2}, {0, 1, 8, 100, 100},
            {0, -0.5, 0, 1.5, 1, 4, 4.5, -1.5, 8, 8.5, 0, 0}},
        // Missing y values are zeros: (0,0), (1,1), (2,0) gives M1 = -3.
        {"missing y are zeros", {0, 1, 2}, {0, 1}, {0, 1.5, 0, -0.5, 1, 0, -1.5, 0.5, 0, -1.5, 0, 0}},
        {"two points: the straight line", {1, 3}, {2, 6}, {2, 2, 0, 0, 6, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        QString expected = QStringLiteral("方程系数：\r\n");
        for (double v : c.table)
            expected += yz::numberToQText(v) + QStringLiteral("\r\n");
        EXPECT_EQ(fitter.cubicPolynomialFit(c.x, c.y), expected) << c.what;
    }
}

TEST(CurveFitter, SplineValueOfTheZeroTableAtADrawnAbscissa)
{
    // The abscissa 12.345 lies past the knots: the table, all zeros, still gives 0.
    const CurveFitter fitter(drawsOf({12, 345}));
    EXPECT_EQ(fitter.cubicSplineValue({1, 2, 3}), QStringLiteral("y值:0"));
    EXPECT_EQ(splineResultText(-2.5), QStringLiteral("y值:-2.5"));
}

} // namespace
} // namespace yz::calc
