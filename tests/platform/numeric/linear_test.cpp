// Complex numbers, matrices, linear equations and summary statistics.
// Expected values come from exact fractions or closed forms, never from the
// code under test.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_permutation.h>

#include "numeric/complexnumber.h"
#include "numeric/equations.h"
#include "numeric/matrix.h"
#include "numeric/statistics.h"

using namespace yz::numeric;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Array2D rows(std::initializer_list<std::initializer_list<double>> r)
{
    Array2D a(r.size(), r.size() ? r.begin()->size() : 0);
    std::size_t i = 0;
    for (const auto& row : r) {
        std::size_t j = 0;
        for (double v : row)
            a.at(i, j++) = v;
        ++i;
    }
    return a;
}

void expectArrayNear(const Array2D& actual, const Array2D& expected, double tol = 1e-12)
{
    ASSERT_EQ(actual.rows, expected.rows);
    ASSERT_EQ(actual.cols, expected.cols);
    ASSERT_TRUE(actual.consistent());
    for (std::size_t i = 0; i < expected.values.size(); ++i)
        EXPECT_NEAR(actual.values[i], expected.values[i], tol) << "element " << i;
}

// --- complex --------------------------------------------------------------

TEST(Complex, OperationsOnTheCalculatorsOperands)
{
    // The window turns a typed number a into a + a i.
    const ComplexNumber one{1, 1}, two{2, 2};
    struct Case {
        const char* name;
        ComplexNumber got, want;
    } cases[] = {
        {"add", complexAdd(one, two), {3, 3}},
        {"subtract", complexSubtract(one, two), {-1, -1}},
        {"multiply", complexMultiply(one, two), {0, 4}},
        {"divide", complexDivide(one, two), {0.5, 0}},
        // principal value exp(y Log x), from Python's cmath
        {"power", complexPower(one, two), {-0.2656539988492411, 0.3198181138561361}},
        {"power of a negative base", complexPower({-4, 0}, {0.5, 0}), {0, 2}},
        {"zero to the zero", complexPower({0, 0}, {0, 0}), {1, 0}},
        {"zero to a power", complexPower({0, 0}, two), {0, 0}},
        {"empty boxes", complexAdd({0, 0}, {0, 0}), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.got.real, c.want.real, 1e-15);
        EXPECT_NEAR(c.got.imaginary, c.want.imaginary, 1e-15);
        EXPECT_FALSE(std::signbit(c.got.real) && c.got.real == 0.0);
        EXPECT_FALSE(std::signbit(c.got.imaginary) && c.got.imaginary == 0.0);
    }
}

TEST(Complex, ModulusArgumentAndDivisionByZero)
{
    EXPECT_NEAR(complexModulus({3, 3}), 3 * std::numbers::sqrt2, 1e-14);
    EXPECT_EQ(complexModulus({-3, -3}), complexModulus({3, 3}));
    EXPECT_NEAR(complexArgument({1, 1}), std::numbers::pi / 4, 1e-15);
    EXPECT_NEAR(complexArgument({-1, -1}), -3 * std::numbers::pi / 4, 1e-15);
    EXPECT_EQ(complexArgument({5, 5}), complexArgument({0.001, 0.001}));
    EXPECT_EQ(complexArgument({0, 0}), 0.0);
    EXPECT_EQ(complexArgument({-0.0, -0.0}), 0.0); // not -pi
    EXPECT_NEAR(complexArgument({-1, 0}), std::numbers::pi, 1e-15);
    const ComplexNumber q = complexDivide({1, 1}, {0, 0});
    EXPECT_TRUE(std::isnan(q.real) && std::isnan(q.imaginary));
    // Smith's method keeps large operands in range.
    const ComplexNumber big = complexDivide({1e300, 1e300}, {1e300, 1e300});
    EXPECT_NEAR(big.real, 1.0, 1e-15);
    EXPECT_NEAR(big.imaginary, 0.0, 1e-15);
    const ComplexNumber z = complexMultiply({-1, -1}, {0, 0});
    EXPECT_FALSE(std::signbit(z.real));
    EXPECT_FALSE(std::signbit(z.imaginary));
}

// --- matrices ---------------------------------------------------------------

TEST(Matrix, ProductsSumsTransposesScales)
{
    expectArrayNear(matrixMultiply(rows({{1, 2}, {3, 4}}), rows({{5, 6}, {7, 8}})), rows({{19, 22}, {43, 50}}));
    expectArrayNear(matrixMultiply(rows({{1, 2, 3}, {4, 5, 6}}), rows({{1}, {0}, {-1}})), rows({{-2}, {-2}}));
    expectArrayNear(matrixMultiply(rows({{7}}), rows({{3}})), rows({{21}}));
    expectArrayNear(matrixAdd(rows({{1, 22}, {333, 4}}), rows({{-1, 0.5}, {0, 4}})), rows({{0, 22.5}, {333, 8}}));
    expectArrayNear(matrixTranspose(rows({{1, 2, 3}, {4, 5, 6}})), rows({{1, 4}, {2, 5}, {3, 6}}));
    expectArrayNear(matrixScale(rows({{1, -2}, {0, 4}}), 2.5), rows({{2.5, -5}, {0, 10}}));
    const Array2D zeroScaled = matrixScale(rows({{-1, 2}}), 0.0);
    ASSERT_EQ(zeroScaled.values.size(), 2u);
    EXPECT_FALSE(std::signbit(zeroScaled.values[0]));
}

TEST(Matrix, InverseAgainstExactFractions)
{
    struct Case {
        Array2D a, inverse;
        double det;
    } cases[] = {
        {rows({{1, 2}, {3, 4}}), rows({{-2, 1}, {1.5, -0.5}}), -2},
        {rows({{4, 7}, {2, 6}}), rows({{0.6, -0.7}, {-0.2, 0.4}}), 10},
        {rows({{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5}}), rows({{0.5, 0, 0}, {0, 0.25, 0}, {0, 0, 2}}), 4},
        {rows({{7}}), rows({{1.0 / 7}}), 7},
    };
    for (const auto& c : cases) {
        double det = 0;
        expectArrayNear(matrixInverse(c.a, &det), c.inverse);
        EXPECT_NEAR(det, c.det, 1e-12);
    }
}

TEST(Matrix, UnfitOrSingularOperandsGiveAnEmptyResult)
{
    const Array2D a22 = rows({{1, 2}, {3, 4}}), a23 = rows({{1, 2, 3}, {4, 5, 6}}), none;
    Array2D inconsistent = a22;
    inconsistent.values.pop_back();
    EXPECT_TRUE(matrixMultiply(a22, rows({{1, 2, 3}})).empty());
    EXPECT_TRUE(matrixAdd(a22, a23).empty());
    EXPECT_TRUE(matrixAdd(none, none).empty());
    EXPECT_TRUE(matrixMultiply(none, a22).empty());
    EXPECT_TRUE(matrixTranspose(none).empty());
    EXPECT_TRUE(matrixScale(none, 3).empty());
    EXPECT_TRUE(matrixScale(a22, kNaN).empty());
    EXPECT_TRUE(matrixTranspose(inconsistent).empty());
    EXPECT_TRUE(matrixAdd(inconsistent, inconsistent).empty());
    EXPECT_TRUE(matrixAdd(rows({{1, kNaN}}), rows({{1, 1}})).empty());
    EXPECT_TRUE(matrixMultiply(rows({{1e308}}), rows({{10}})).empty()); // overflow
    double det = 99;
    EXPECT_TRUE(matrixInverse(a23, &det).empty());
    EXPECT_EQ(det, 0.0);
    EXPECT_TRUE(matrixInverse(none).empty());
    EXPECT_TRUE(matrixInverse(rows({{0, 0}, {0, 0}})).empty());
    EXPECT_TRUE(matrixInverse(rows({{1, 2}, {2, 4}})).empty());
    // Singular in exact arithmetic, but LU in doubles finds a tiny pivot; the
    // relative pivot test must still refuse it.
    EXPECT_TRUE(matrixInverse(rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})).empty());
    // Work bounds.
    EXPECT_TRUE(matrixMultiply(Array2D(2000, 100, 1.0), Array2D(100, 2000, 1.0)).empty());
    Array2D identity(kMaxInverseOrder + 1, kMaxInverseOrder + 1);
    for (std::size_t i = 0; i < identity.rows; ++i)
        identity.at(i, i) = 1;
    EXPECT_TRUE(matrixInverse(identity).empty());
}

TEST(Matrix, GslReportsInsteadOfAborting)
{
    // Once the library has been used, a GSL error is a status, not abort().
    EXPECT_TRUE(matrixInverse(rows({{1, 2}, {2, 4}})).empty());
    gsl_matrix* m = gsl_matrix_calloc(2, 2);
    gsl_permutation* p = gsl_permutation_alloc(3);
    int sign = 0;
    EXPECT_NE(gsl_linalg_LU_decomp(m, p, &sign), GSL_SUCCESS); // permutation of the wrong size
    gsl_permutation_free(p);
    gsl_matrix_free(m);
}

// --- equations --------------------------------------------------------------

TEST(Equations, SolvesWithInverseAndDeterminant)
{
    // 2a + b = 3, a + 3b = 5  ->  a = 4/5, b = 7/5; inverse (1/5)[[3,-1],[-1,2]]
    std::vector<double> s(2);
    Array2D inv(2, 2);
    double det = 0;
    ASSERT_TRUE(equationsSolveLinear(rows({{2, 1}, {1, 3}}), {3, 5}, s, inv, det));
    EXPECT_NEAR(s[0], 0.8, 1e-15);
    EXPECT_NEAR(s[1], 1.4, 1e-15);
    expectArrayNear(inv, rows({{0.6, -0.2}, {-0.2, 0.4}}), 1e-15);
    EXPECT_NEAR(det, 5, 1e-14);
    // A row swap must flip the determinant's sign.
    ASSERT_TRUE(equationsSolveLinear(rows({{0, 1}, {1, 0}}), {2, 3}, s, inv, det));
    EXPECT_NEAR(det, -1, 1e-15);
    EXPECT_NEAR(s[0], 3, 1e-15);
    EXPECT_NEAR(s[1], 2, 1e-15);
}

TEST(Equations, MismatchesAndSingularSystemsFailLeavingOutputsAlone)
{
    const Array2D a = rows({{2, 1}, {1, 3}});
    struct Case {
        const char* name;
        Array2D a;
        std::vector<double> x;
        std::size_t m;
    } cases[] = {
        {"vector too short", a, {3}, 2},
        {"vector empty", a, {}, 2},
        {"vector too long", a, {1, 2, 3}, 2},
        {"outputs sized differently", a, {3, 5}, 3},
        {"1x1 with the outputs raised to 2", rows({{4}}), {1}, 2},
        {"third column left zero", rows({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}), {1, 2, 3}, 3},
        {"singular", rows({{1, 2}, {2, 4}}), {1, 2}, 2},
        {"not square", rows({{1, 2, 3}, {4, 5, 6}}), {1, 2}, 2},
        {"empty", Array2D(), {}, 0},
        {"non-finite", rows({{1, kNaN}, {0, 1}}), {1, 2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> s(c.m, -7);
        Array2D inv(c.m, c.m, -7);
        double det = -7;
        EXPECT_FALSE(equationsSolveLinear(c.a, c.x, s, inv, det));
        EXPECT_EQ(s, std::vector<double>(c.m, -7));
        EXPECT_EQ(inv, Array2D(c.m, c.m, -7));
        EXPECT_EQ(det, -7);
    }
}

// --- statistics -------------------------------------------------------------

TEST(Statistics, NineResultsPerRow)
{
    // Row 1 sorted: 1 1 3 3 4 6, mean 3, squared deviations 18.
    // Row 2 sorted: -1 -1 0.75 0.75 2.5 2.5, mean 0.75, squared deviations 12.25.
    const Array2D data = rows({{4, 1, 3, 1, 6, 3}, {2.5, -1, 2.5, -1, 0.75, 0.75}});
    StatisticsSummary s;
    ASSERT_TRUE(statisticsSummarize(data, s));
    struct Expect {
        const char* name;
        const std::vector<double>& got;
        double row1, row2;
    } expects[] = {
        {"minimum", s.minimum, 1, -1},
        {"maximum", s.maximum, 6, 2.5},
        {"range", s.range, 5, 3.5},
        {"median", s.median, 3, 0.75},
        {"mean", s.mean, 3, 0.75},
        {"variance", s.variance, 18.0 / 5, 12.25 / 5},
        {"standard deviation", s.standardDeviation, std::sqrt(18.0 / 5), std::sqrt(12.25 / 5)},
        {"standard error", s.standardError, std::sqrt(18.0 / 5 / 6), std::sqrt(12.25 / 5 / 6)},
        // 1 and 3 both occur twice: the smaller wins; in row 2 three values tie.
        {"mode", s.mode, 1, -1},
    };
    for (const auto& e : expects) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(e.got.size(), 2u);
        EXPECT_NEAR(e.got[0], e.row1, 1e-14);
        EXPECT_NEAR(e.got[1], e.row2, 1e-14);
    }
}

TEST(Statistics, SingleColumnAndFailures)
{
    StatisticsSummary s;
    ASSERT_TRUE(statisticsSummarize(rows({{7}, {-8}}), s));
    EXPECT_EQ(s.variance, (std::vector<double>{0, 0}));
    EXPECT_EQ(s.standardError, (std::vector<double>{0, 0}));
    EXPECT_EQ(s.median, (std::vector<double>{7, -8}));
    EXPECT_EQ(s.mode, (std::vector<double>{7, -8}));

    StatisticsSummary untouched;
    untouched.mean = {42};
    EXPECT_FALSE(statisticsSummarize(Array2D(), untouched));
    EXPECT_FALSE(statisticsSummarize(Array2D(3, 0), untouched));
    EXPECT_FALSE(statisticsSummarize(rows({{1, kNaN}}), untouched));
    EXPECT_FALSE(statisticsSummarize(rows({{1e308, 1e308}}), untouched)); // mean overflows
    EXPECT_EQ(untouched.mean, std::vector<double>{42});
}

} // namespace
