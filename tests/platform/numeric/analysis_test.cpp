// Expression integrals, calculus and curve fitting against textbook values.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "numeric/calculus.h"
#include "numeric/curvefit.h"
#include "numeric/expression.h"

using namespace yz::numeric;
using Vec = std::vector<double>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kE = std::numbers::e;
constexpr double kPi = std::numbers::pi;

// --- expression integrals ------------------------------------------------------

TEST(ExpressionIntegrate, TextbookIntegrals)
{
    struct Case {
        const char* expression;
        double upper, lower, want;
    } cases[] = {
        {"x^2", 1, 0, 1.0 / 3},
        {"sin(x)", kPi, 0, 2},
        {"1/x", kE, 1, 1},
        {"log(x)", 1, 0, -1}, // natural log, singular at the lower limit
        {"ln(x)", 1, 0, -1},
        {"exp(X)", 2, 0, kE * kE - 1},
        {"pow(x,3)", 2, 0, 4},
        {"cot(x)", kPi / 2, kPi / 4, std::log(2.0) / 2},
        {"-2^2", 1, 0, -4}, // ^ binds tighter than unary minus
        {"x^2", 0, 1, -1.0 / 3}, // upper below lower: negated
        {"x^2", 3, 3, 0},
        {"pi + e*0", 1, 0, kPi},
        {"2e3*x + 1.5E-1", 1, 0, 1000.15}, // exponent numbers beside the constant e
        // the help text's example; reference from mpmath quad at 30 digits
        {"3*exp(x)*tan(x)/(8+log(x))", 1.5, 1, 2.81991384351969459156431553032},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        double result = kNaN;
        ASSERT_TRUE(expressionIntegrate(c.expression, c.upper, c.lower, 1e-10, result));
        EXPECT_NEAR(result, c.want, 1e-9);
    }
}

TEST(ExpressionIntegrate, RefusedExpressionsAndBounds)
{
    struct Case {
        const char* name;
        std::string expression;
        double upper, lower, bound;
    } cases[] = {
        {"empty", "", 1, 0, 1e-6},
        {"blanks only", "   ", 1, 0, 1e-6},
        {"implicit multiplication", "2x", 1, 0, 1e-6},
        {"unknown variable", "y*x", 1, 0, 1e-6},
        {"unknown function", "system(1)", 1, 0, 1e-6},
        {"unbalanced", "sin(x", 1, 0, 1e-6},
        {"non-integrable singularity", "1/x", 1, 0, 1e-6},
        {"pole inside", "1/(x-0.5)", 1, 0, 1e-6},
        {"not a real value", "sqrt(-1-x)", 1, 0, 1e-6},
        {"bound zero", "x", 1, 0, 0},
        {"bound negative", "x", 1, 0, -1},
        {"bound NaN", "x", 1, 0, kNaN},
        {"infinite limit", "exp(-x)", INFINITY, 0, 1e-6},
        {"NaN limit", "x", kNaN, 0, 1e-6},
        {"over-long", std::string(kMaxExpressionLength + 1, '1'), 1, 0, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double result = 123;
        EXPECT_FALSE(expressionIntegrate(c.expression, c.upper, c.lower, c.bound, result));
        EXPECT_EQ(result, 123);
    }
}

// --- calculus -------------------------------------------------------------------

TEST(Calculus, SampleIntegralByTrapezoids)
{
    const CalculusEngine engine;
    const Vec s{0, 1, 4};
    struct Case {
        double interval;
        std::int64_t lower, upper;
        double want;
    } cases[] = {
        {1, 0, 2, 3},
        {1, 2, 0, -3},
        {0.5, 0, 2, 1.5},
        {1, 1, 1, 0},
        {2, 0, 1, 1},
        {-1, 0, 2, -3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(engine.calculusIntegrateSamples(s, c.interval, c.lower, c.upper), c.want);
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateSamples(s, 1, 0, 3))); // past the end
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateSamples(s, 1, -1, 2)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateSamples({}, 1, 0, 0)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateSamples(s, kNaN, 0, 2)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateSamples({1, kNaN, 1}, 1, 0, 2)));
    EXPECT_DOUBLE_EQ(engine.calculusIntegrateSamples({1, kNaN, 1}, 1, 2, 2), 0);
}

TEST(Calculus, FunctionIntegralBySimpson)
{
    const CalculusEngine engine; // integrand exp(x)
    EXPECT_NEAR(engine.calculusIntegrateFunction(1, 0, 1), 1.71886115187659, 1e-13);
    EXPECT_NEAR(engine.calculusIntegrateFunction(2, 0, 1), 1.71831884192175, 1e-13);
    EXPECT_NEAR(engine.calculusIntegrateFunction(10, 0, 1), 1.71828188810386, 1e-13);
    EXPECT_NEAR(engine.calculusIntegrateFunction(1000, 0, 1), kE - 1, 1e-12);
    EXPECT_NEAR(engine.calculusIntegrateFunction(1000, 1, 0), 1 - kE, 1e-12);
    EXPECT_NEAR(engine.calculusIntegrateFunction(3, 0.5, 2.5), std::exp(2.5) - std::exp(0.5), 2e-3);
    EXPECT_EQ(engine.calculusIntegrateFunction(2, 1.5, 1.5), 0);
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateFunction(0, 0, 1)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateFunction(-3, 0, 1)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateFunction(kMaxSimpsonPanels + 1, 0, 1)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateFunction(2, 0, INFINITY)));
    EXPECT_TRUE(std::isnan(engine.calculusIntegrateFunction(2, 0, 1000))); // overflows

    const CalculusEngine cubic("x^3", "y"); // Simpson is exact for cubics
    EXPECT_DOUBLE_EQ(cubic.calculusIntegrateFunction(1, 0, 2), 4);
    const CalculusEngine broken("x +", "y");
    EXPECT_TRUE(std::isnan(broken.calculusIntegrateFunction(4, 0, 1)));
    const CalculusEngine copy = cubic;
    EXPECT_DOUBLE_EQ(copy.calculusIntegrateFunction(1, 0, 2), 4);
}

TEST(Calculus, DifferentialEquation)
{
    const CalculusEngine engine; // y' = y
    struct Case {
        double x0, y0, x, want;
    } cases[] = {
        {0, 1, 1, kE},
        {0, 1, -1, 1 / kE},
        {1, 2, 3, 2 * kE * kE},
        {0.5, -3, 0.5, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        double y = kNaN;
        long steps = -1;
        ASSERT_EQ(engine.calculusSolveOde(c.x0, c.y0, c.x, 1e-9, 0.1, 1e-6, y, steps), 1);
        EXPECT_NEAR(y, c.want, 1e-6 * std::fabs(c.want));
        EXPECT_GE(steps, 0);
    }
    // Steps given with either sign and larger than the span still land on x.
    double y = 0;
    long steps = 0;
    ASSERT_EQ(engine.calculusSolveOde(0, 1, 0.25, 1e-9, -5, -1e-9, y, steps), 1);
    EXPECT_NEAR(y, std::exp(0.25), 1e-8);

    const CalculusEngine linear("x", "2*x"); // y' = 2x, y = x^2 + c
    ASSERT_EQ(linear.calculusSolveOde(0, 1, 3, 1e-6, 0.5, 0.5, y, steps), 1);
    EXPECT_NEAR(y, 10, 1e-12);
}

TEST(Calculus, DifferentialEquationRefusalsAreBounded)
{
    const CalculusEngine engine;
    struct Case {
        const char* name;
        double x0, y0, x, tol, h0, hmin;
    } cases[] = {
        {"tolerance 0", 0, 1, 1, 0, 0.1, 0.01},
        {"tolerance negative", 0, 1, 1, -1, 0.1, 0.01},
        {"initial step 0", 0, 1, 1, 1e-6, 0, 0},
        {"NaN", 0, kNaN, 1, 1e-6, 0.1, 0.01},
        {"infinite target", 0, 1, INFINITY, 1e-6, 0.1, 0.01},
        {"minimum step too coarse", 0, 1, 1, 1e-12, 0.5, 0.5},
        {"tolerance no step can meet", 0, 1, 1, 1e-300, 0.1, 0},
        {"solution overflows", 0, 1, 1e6, 1, 0.1, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double y = 42;
        long steps = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.calculusSolveOde(c.x0, c.y0, c.x, c.tol, c.h0, c.hmin, y, steps), 0);
        EXPECT_EQ(y, 42);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    const CalculusEngine broken("exp(x)", "y +* 2");
    double y = 42;
    long steps = 0;
    EXPECT_EQ(broken.calculusSolveOde(0, 1, 1, 1e-6, 0.1, 0.01, y, steps), 0);
}

// --- curve fitting ----------------------------------------------------------------

TEST(CurveFit, LeastSquaresAgainstHandWorkedFits)
{
    // Line through (0,1) (1,3) (2,2): slope Sxy/Sxx = 1/2, intercept 3/2;
    // SSE 1.5, SST 2; cov = SSE (X^T X)^-1 = 1.5/6 [[5,-3],[-3,3]].
    LeastSquaresFit f;
    ASSERT_TRUE(curveFitLeastSquares({0, 1, 2}, {1, 3, 2}, f));
    auto near = [](const Vec& got, const Vec& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    };
    near(f.coefficients, {1.5, 0.5});
    near(f.estimates, {1.5, 2, 2.5});
    near(f.residuals, {-0.5, 1, -0.5});
    EXPECT_NEAR(f.standardError, std::sqrt(1.5), 1e-12);
    near(f.coefficientErrors, {std::sqrt(1.25), std::sqrt(0.75)});
    EXPECT_NEAR(f.rSquared, 0.25, 1e-12);
    EXPECT_NEAR(f.r, 0.5, 1e-12);
    EXPECT_EQ(f.singular, 0);

    // Two points: a constant. One exact quadratic through four points.
    ASSERT_TRUE(curveFitLeastSquares({5, 7}, {2, 4}, f));
    near(f.coefficients, {3});
    near(f.coefficientErrors, {1});
    EXPECT_NEAR(f.rSquared, 0, 1e-12);
    ASSERT_TRUE(curveFitLeastSquares({-1, 0, 1, 2}, {2, 1, 6, 17}, f));
    near(f.coefficients, {1, 2, 3});
    near(f.residuals, {0, 0, 0, 0});
    EXPECT_NEAR(f.rSquared, 1, 1e-12);

    // Equal x values: rank 1 of 2, minimum-norm line c0 = c1 = 1, true SSE 2.
    ASSERT_TRUE(curveFitLeastSquares({1, 1, 1}, {1, 3, 2}, f));
    EXPECT_EQ(f.singular, 1);
    near(f.coefficients, {1, 1});
    near(f.residuals, {-1, 1, 0});
    EXPECT_NEAR(f.standardError, std::sqrt(2.0), 1e-12);
    // Constant y: SST = 0 counts as a perfect fit.
    ASSERT_TRUE(curveFitLeastSquares({1, 2, 3}, {4, 4, 4}, f));
    EXPECT_EQ(f.rSquared, 1);
}

TEST(CurveFit, LeastSquaresRefusals)
{
    LeastSquaresFit f;
    f.r = 9;
    EXPECT_FALSE(curveFitLeastSquares({}, {}, f));
    EXPECT_FALSE(curveFitLeastSquares({1}, {1}, f));
    EXPECT_FALSE(curveFitLeastSquares({1, 2, 3}, {1, 2}, f));
    EXPECT_FALSE(curveFitLeastSquares({1, kNaN, 3}, {1, 2, 3}, f));
    EXPECT_FALSE(curveFitLeastSquares({1e200, 1, 2, 3}, {1, 2, 3, 4}, f)); // x^2 overflows
    EXPECT_FALSE(curveFitLeastSquares(Vec(kMaxLeastSquaresPoints + 1, 1.0), Vec(kMaxLeastSquaresPoints + 1, 1.0), f));
    EXPECT_EQ(f.r, 9);
}

TEST(CurveFit, NaturalCubicTable)
{
    // Through (0,0) (1,1) (2,0): M1 = -3 from 4 M1 = 6((0-1) - (1-0)).
    Array2D t(3, 4);
    ASSERT_TRUE(curveFitCubicPolynomial({0, 1, 2}, {0, 1, 0}, t));
    const double want[3][4] = {{0, 1.5, 0, -0.5}, {1, 0, -1.5, 0.5}, {0, -1.5, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(t.at(i, j), want[i][j], 1e-14) << i << "," << j;

    Array2D line(2, 4);
    ASSERT_TRUE(curveFitCubicPolynomial({0, 2}, {1, 5}, line));
    EXPECT_EQ(line.values, (Vec{1, 2, 0, 0, 5, 2, 0, 0}));

    // Uneven knots: the table must interpolate, join with continuous first
    // and second derivatives, and have zero curvature at both ends.
    const Vec x{-2, -0.5, 0, 1.5, 4, 4.25, 7}, y{3, -1, 0.5, 2, -2, 1, 0};
    Array2D s(x.size(), 4);
    ASSERT_TRUE(curveFitCubicPolynomial(x, y, s));
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double h = x[i + 1] - x[i];
        const double a = s.at(i, 0), b = s.at(i, 1), c = s.at(i, 2), d = s.at(i, 3);
        EXPECT_NEAR(a, y[i], 1e-12);
        EXPECT_NEAR(a + b * h + c * h * h + d * h * h * h, y[i + 1], 1e-12);
        EXPECT_NEAR(b + 2 * c * h + 3 * d * h * h, s.at(i + 1, 1), 1e-12);
        if (i + 2 < x.size())
            EXPECT_NEAR(c + 3 * d * h, s.at(i + 1, 2), 1e-12);
        else
            EXPECT_NEAR(2 * c + 6 * d * h, 0, 1e-12);
    }
    EXPECT_EQ(s.at(0, 2), 0);
}

TEST(CurveFit, CubicTableRefusals)
{
    struct Case {
        const char* name;
        Vec x, y;
        std::size_t rows, cols;
    } cases[] = {
        {"one point", {1}, {1}, 1, 4},
        {"no points", {}, {}, 0, 4},
        {"x falling", {0, 2, 1}, {1, 1, 1}, 3, 4},
        {"x repeated", {0, 1, 1}, {1, 1, 1}, 3, 4},
        {"y short", {0, 1, 2}, {1, 1}, 3, 4},
        {"table misshaped", {0, 1, 2}, {1, 1, 1}, 3, 3},
        {"NaN", {0, kNaN, 2}, {1, 1, 1}, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array2D t(c.rows, c.cols, 7);
        EXPECT_FALSE(curveFitCubicPolynomial(c.x, c.y, t));
        EXPECT_EQ(t, Array2D(c.rows, c.cols, 7));
    }
}

TEST(CurveFit, SplineValue)
{
    Array2D t(3, 4);
    t.values = {0, 1.5, 0, -0.5, 1, 0, -1.5, 0.5, 0, -1.5, 0, 0}; // the table above
    const Vec x{0, 1, 2};
    struct Case {
        double at, want;
    } cases[] = {{0.5, 0.6875}, {1.5, 0.6875}, {1, 1}, {2, 0}, {3, -1.5}, {-1, -1}};
    for (const auto& c : cases) {
        double y = kNaN;
        ASSERT_TRUE(curveFitCubicSpline(x, t, c.at, y));
        EXPECT_NEAR(y, c.want, 1e-14) << c.at;
    }
    // The calculator hands an all-zero table and a random abscissa.
    double y = 5;
    ASSERT_TRUE(curveFitCubicSpline({3, 9, 27}, Array2D(3, 4), 32767.32767, y));
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(std::signbit(y));
    Array2D single(1, 4);
    single.values = {2, 1, 0, 0};
    ASSERT_TRUE(curveFitCubicSpline({5}, single, 7, y));
    EXPECT_EQ(y, 4);

    y = 8;
    EXPECT_FALSE(curveFitCubicSpline({}, Array2D(), 1, y));
    EXPECT_FALSE(curveFitCubicSpline(x, Array2D(2, 4), 1, y));
    EXPECT_FALSE(curveFitCubicSpline(x, t, kNaN, y));
    EXPECT_FALSE(curveFitCubicSpline({0, 0, 1}, t, 1, y));
    Array2D huge(3, 4);
    huge.values[3] = 1e300;
    EXPECT_FALSE(curveFitCubicSpline(x, huge, -1e10, y)); // overflows
    EXPECT_EQ(y, 8);
}

} // namespace
