// The calculation classes of the equations-and-statistics and calculus windows, against values
// worked out by hand or from closed forms.
#include "calculator/calcglobals.h"
#include "calculator/calculusops.h"
#include "calculator/equationsolver.h"
#include "calculator/statisticscalculator.h"
#include "core/numtext.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace yz::calc::test {
namespace {

DoubleArray arrayOf(std::size_t rows, std::size_t cols, std::vector<double> values)
{
    DoubleArray a(rows, cols);
    a.values = std::move(values);
    return a;
}

double valueOf(const QString& text)
{
    return yz::textToNumber(text);
}

// ---------------------------------------------------------------- EquationSolver

TEST(EquationSolver, SolvesATwoByTwoSystemAndWritesTheExactText)
{
    // 2a + b = 3, a + 3b = 5: a = 0.8, b = 1.4; det 5; inverse (1/5)[[3, -1], [-1, 2]].
    const QString t = EquationSolver().solveEquations(arrayOf(2, 2, {2, 1, 1, 3}), {3, 5});
    EXPECT_EQ(t,
        QStringLiteral("x变量解：\r\n0.8\r\n1.4\r\n\r\n"
                       "x变量系数逆阵：\r\n0.6  -0.2  \r\n\r\n-0.2  0.4  \r\n\r\n"
                       "x矩阵行列式：5\r\n"));
}

TEST(EquationSolver, NegativeDeterminantKeepsItsSign)
{
    // Rows swapped: a + 3b = 5, 2a + b = 3 -> same solution, determinant -5.
    const QString t = EquationSolver().solveEquations(arrayOf(2, 2, {1, 3, 2, 1}), {5, 3});
    EXPECT_TRUE(t.startsWith(QStringLiteral("x变量解：\r\n0.8\r\n1.4\r\n"))) << t.toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral("x矩阵行列式：-5\r\n"))) << t.toStdString();
}

TEST(EquationSolver, FailuresGiveTheEmptyText)
{
    const struct {
        const char* what;
        DoubleArray a;
        std::vector<double> x;
    } cases[] = {
        {"singular", arrayOf(2, 2, {1, 2, 2, 4}), {1, 2}},
        {"vector shorter than the system", arrayOf(2, 2, {2, 1, 1, 3}), {3}},
        {"no vector at all", arrayOf(2, 2, {2, 1, 1, 3}), {}},
        {"vector longer than the system", arrayOf(2, 2, {2, 1, 1, 3}), {3, 5, 7}},
        {"order 1 raised to 2", arrayOf(1, 1, {4}), {8}},
        {"third column left zero", arrayOf(3, 3, {1, 2, 0, 3, 4, 0, 5, 6, 0}), {1, 2, 3}},
        {"no array", DoubleArray(), {1, 2}},
        {"infinite value", arrayOf(2, 2, {HUGE_VAL, 1, 1, 3}), {3, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EquationSolver().solveEquations(c.a, c.x), QString()) << c.what;
}

TEST(EquationSolver, ResultTextHasOneLinePerValueAndNoRowNumbers)
{
    const QString t = equationsResultText({1, 2, 3}, arrayOf(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 1);
    EXPECT_EQ(t,
        QStringLiteral("x变量解：\r\n1\r\n2\r\n3\r\n\r\nx变量系数逆阵：\r\n"
                       "1  0  0  \r\n\r\n0  1  0  \r\n\r\n0  0  1  \r\n\r\n"
                       "x矩阵行列式：1\r\n"));
}

// ---------------------------------------------------------------- StatisticsCalculator

TEST(StatisticsCalculator, SummarizesEachRowInNineLabelledBlocks)
{
    // Row 1: 4 1 3 2 -> sorted 1 2 3 4: mean 2.5, sample variance 5/3, all values once.
    // Row 2: 2 8 2 2: mean 3.5, squares 3 x 2.25 + 20.25 = 27, variance 9, sd 3, se 1.5, mode 2.
    const QString t = StatisticsCalculator().summarizeRows(arrayOf(2, 4, {4, 1, 3, 2, 2, 8, 2, 2}));
    EXPECT_EQ(t,
        QStringLiteral("最小值:\r\n1\r\n2\r\n"
                       "\r\n最大值:\r\n4\r\n8\r\n"
                       "\r\n范围值:\r\n3\r\n6\r\n"
                       "\r\n中值:\r\n2.5\r\n2\r\n"
                       "\r\n平均值:\r\n2.5\r\n3.5\r\n"
                       "\r\n方差值:\r\n1.66666666666667\r\n9\r\n"
                       "\r\n标准偏差值:\r\n1.29099444873581\r\n3\r\n"
                       "\r\n标准误差值:\r\n0.645497224367903\r\n1.5\r\n"
                       "\r\n众数值:\r\n1\r\n2\r\n"));
}

TEST(StatisticsCalculator, SingleColumnRowsHaveNoSpreadAndDivideByNothing)
{
    const QString t = StatisticsCalculator().summarizeRows(arrayOf(3, 1, {4, -1, 0}));
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    // Blocks of a label and three values, with an empty line between blocks.
    ASSERT_EQ(lines.size(), 9 * 4 + 8 + 1);
    const auto block = [&](int k) { return lines.mid(k * 5 + 1, 3); };
    for (int k : {0, 1, 3, 4, 8})
        EXPECT_EQ(block(k), (QStringList{"4", "-1", "0"})) << k;
    for (int k : {2, 5, 6, 7})
        EXPECT_EQ(block(k), (QStringList{"0", "0", "0"})) << k;
}

TEST(StatisticsCalculator, RefusedDataGivesTheEmptyText)
{
    EXPECT_EQ(StatisticsCalculator().summarizeRows(DoubleArray()), QString());
    EXPECT_EQ(StatisticsCalculator().summarizeRows(arrayOf(1, 2, {1, NAN})), QString());
    DoubleArray broken(2, 2);
    broken.values.resize(3);
    EXPECT_EQ(StatisticsCalculator().summarizeRows(broken), QString());
}

// ---------------------------------------------------------------- CalculusOps

TEST(CalculusOps, WholeNumberTestAllowsOnlyASmallExcessAboveAWholeNumber)
{
    const struct {
        double v;
        bool passes;
    } cases[] = {{0, true}, {-0.0, true}, {2, true}, {3.00000005, true}, {1e9, true}, {1.5, false}, {-1, false},
        {-1e-8, false}, {2.99999995, false}, {0.5, false}, {HUGE_VAL, false}, {-HUGE_VAL, false}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumberTest(c.v), c.passes) << c.v;
}

TEST(CalculusOps, SampleIntegrationIsTheTrapezoidRuleBetweenIndices)
{
    CalculusOps ops;
    const std::vector<double> samples = {0, 1, 4, 9};
    const struct {
        double interval, lower, upper;
        const char* expected;
    } cases[] = {
        {1, 0, 2, "3"}, // 0/2 + 1 + 4/2
        {0.5, 0, 2, "1.5"}, // the interval is the spacing, and is not tested
        {1, 2, 0, "-3"}, // reversed span
        {1, 1, 1, "0"},
        {2, 1, 3, "18"}, // 2 x (1/2 + 4 + 9/2)
        {1, 3.00000005, 0, "-9.5"}, // a hair above a whole number counts as it
        {1, 0, 4, ""}, // past the last sample: nothing is read there
        {1, 1e30, 0, ""}, // far past it
        // Refusals, the lower limit first.
        {1, 1.5, 2, "000: 参数错误,积分下限必须为> 0 的正整数"},
        {1, -1, 2.5, "000: 参数错误,积分下限必须为> 0 的正整数"},
        {1, 2.99999995, 2, "000: 参数错误,积分下限必须为> 0 的正整数"},
        {1, 0, 2.5, "000: 参数错误,积分上限必须为> 0 的正整数"},
        {1, 0, -1, "000: 参数错误,积分上限必须为> 0 的正整数"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(integrateNumerically(ops, 1, samples, c.interval, c.lower, c.upper).toStdString(), c.expected)
            << c.interval << " " << c.lower << " " << c.upper;
    EXPECT_EQ(integrateNumerically(ops, 1, {}, 1, 0, 0), QString());
}

TEST(CalculusOps, FunctionIntegrationApproachesTheClosedForm)
{
    CalculusOps ops;
    const double e = std::numbers::e;
    // The integrand is exp(x): the integral from a to b is e^b - e^a.
    const struct {
        double panels, lower, upper, exact, tolerance;
    } cases[] = {
        {10, 0, 1, e - 1, 1e-6}, {1000, 0, 1, e - 1, 1e-12}, {1000, 1, 0, 1 - e, 1e-12},
        {1000, 0.5, 2.5, std::exp(2.5) - std::exp(0.5), 1e-11}, {3.00000005, -1, 1, e - 1 / e, 1e-3},
        {1000, 2, 2, 0, 0}, {1'000'000, 0, 1, e - 1, 1e-12}, // the most panels the engine works through
    };
    for (const auto& c : cases) {
        const QString t = integrateNumerically(ops, 2, {99, 99}, c.panels, c.lower, c.upper);
        EXPECT_NEAR(valueOf(t), c.exact, c.tolerance) << c.panels << " " << t.toStdString();
    }
    // One panel of Simpson's rule: (1 + 4 e^0.5 + e) / 6.
    EXPECT_NEAR(valueOf(integrateNumerically(ops, 2, {}, 1, 0, 1)), (1 + 4 * std::exp(0.5) + e) / 6, 1e-14);
}

TEST(CalculusOps, FunctionIntegrationRefusesOrFailsBadPanelCounts)
{
    CalculusOps ops;
    const struct {
        double panels;
        const char* expected;
    } cases[] = {
        {0.5, "000: 参数错误,样本区间必须为> 0 的正整数"}, {-2, "000: 参数错误,样本区间必须为> 0 的正整数"},
        {HUGE_VAL, "000: 参数错误,样本区间必须为> 0 的正整数"}, {0, ""}, // passes the test, yet no panel to sum
        {1e20, ""}, // more panels than the engine will work through
    };
    for (const auto& c : cases)
        EXPECT_EQ(integrateNumerically(ops, 2, {}, c.panels, 0, 1).toStdString(), c.expected) << c.panels;
}

TEST(CalculusOps, OdeFollowsTheExponentialSolution)
{
    CalculusOps ops;
    // y' = y, y(x0) = y0: y(x) = y0 e^(x - x0).
    const struct {
        double x0, y0, x;
    } cases[] = {{0, 1, 1}, {0, 2, -1}, {1, 3, 2.5}, {-2, 0.5, 0}};
    for (const auto& c : cases) {
        const QString t = solveFirstOrderOde(ops, c.x0, c.y0, c.x, 1e-9, 0.1, 1e-6);
        const double exact = c.y0 * std::exp(c.x - c.x0);
        EXPECT_NEAR(valueOf(t), exact, 1e-6 * std::abs(exact)) << c.x0 << " " << t.toStdString();
    }
    EXPECT_EQ(solveFirstOrderOde(ops, 1, 7, 1, 1e-6, 0.1, 0.01), QStringLiteral("7"));
}

TEST(CalculusOps, OdeRefusalsAndFailuresLeaveTheEmptyText)
{
    CalculusOps ops;
    const struct {
        const char* what;
        double tolerance, initialStep, minimumStep;
    } cases[] = {
        {"initial step below the minimum", 1e-6, 0.1, 0.2},
        {"zero tolerance", 0, 0.1, 0.01},
        {"negative tolerance", -1, 0.1, 0.01},
        {"zero initial step", 1e-6, 0, 0},
        {"step would underflow the minimum", 1e-300, 0.1, 0.1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(solveFirstOrderOde(ops, 0, 1, 1, c.tolerance, c.initialStep, c.minimumStep), QString()) << c.what;
    // A target so far away that y overflows, or the step count runs out, ends as a failure.
    EXPECT_EQ(solveFirstOrderOde(ops, 0, 1, 1e300, 1e-9, 0.1, 1e-6), QString());
    EXPECT_EQ(solveFirstOrderOde(ops, 0, 1, 700, 1e-15, 1e-3, 1e-12), QString());
    // Equal steps pass the window's test and reach the solver.
    EXPECT_NE(solveFirstOrderOde(ops, 0, 1, 1, 1e-3, 0.1, 0.1), QString());
    // The test allows 1e-7 below the minimum.
    EXPECT_NE(solveFirstOrderOde(ops, 0, 1, 1, 1e-3, 0.1, 0.10000005), QString());
}

} // namespace
} // namespace yz::calc::test
