// ComplexOps without the window: each operation on operands a + a·i against complex
// arithmetic worked out by hand.
#include "calculator/complexops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace yz::calc {
namespace {

// One shared const instance, passed as the first argument of every free function under test.
const ComplexOps ops;

using TwoOperandMethod = void (*)(const ComplexOps&, double, double, double&, double&);

// Each case gives a and b, which stand for the operands a + a·i and b + b·i; the method writes the
// real and imaginary parts through its two reference outputs.
TEST(ComplexOps, TwoOperandResultsMatchHandArithmetic)
{
    // (1+i)^(2+2i) = exp((2+2i)(ln sqrt2 + i pi/4)) = 2 e^(-pi/2) (cos(pi/2 + ln2) + i sin(pi/2 + ln2))
    const double powerScale = 2 * std::exp(-std::numbers::pi / 2);
    // 1+i has modulus √2 and angle π/4, so (2+2i)(ln√2 + iπ/4) = (ln2 − π/2) + i(π/2 + ln2). The
    // exponential then has modulus e^(ln2 − π/2) = 2e^(−π/2) and this angle.
    const double powerAngle = std::numbers::pi / 2 + std::numbers::ln2;
    const struct {
        const char* what;
        TwoOperandMethod method;
        double a, b, re, im;
    } cases[] = {
        {"(1+i)+(2+2i)", &addComplex, 1, 2, 3, 3},
        {"(1+i)-(2+2i)", &subtractComplex, 1, 2, -1, -1},
        {"(1+i)(2+2i) = 2+4i-2", &multiplyComplex, 1, 2, 0, 4},
        {"(1+i)/(2+2i)", &divideComplex, 1, 2, 0.5, 0},
        {"(3+3i)/(-1.5-1.5i)", &divideComplex, 3, -1.5, -2, 0},
        {"(-1-i)(-1-i) = 2i", &multiplyComplex, -1, -1, 0, 2},
        {"(1+i)^(2+2i)", &powerComplex, 1, 2, powerScale * std::cos(powerAngle), powerScale * std::sin(powerAngle)},
        // (1+i)^(1+i) = sqrt2 e^(-pi/4) (cos(pi/4 + ln sqrt2) + i sin(...))
        {"(1+i)^(1+i)", &powerComplex, 1, 1,
            std::sqrt(2.0) * std::exp(-std::numbers::pi / 4)
                * std::cos(std::numbers::pi / 4 + std::log(std::sqrt(2.0))),
            std::sqrt(2.0) * std::exp(-std::numbers::pi / 4)
                * std::sin(std::numbers::pi / 4 + std::log(std::sqrt(2.0)))},
        {"0^0", &powerComplex, 0, 0, 1, 0},
        {"0^(1+i)", &powerComplex, 0, 1, 0, 0},
        {"0+0", &addComplex, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at 99, so a method that leaves one unwritten fails the near check.
        double re = 99, im = 99;
        c.method(ops, c.a, c.b, re, im);
        EXPECT_NEAR(re, c.re, 1e-12) << c.what;
        EXPECT_NEAR(im, c.im, 1e-12) << c.what;
        // A zero part must come out as +0. For example, (3+3i)/(−1.5−1.5i) has an imaginary part
        // that could otherwise end up as −0.
        EXPECT_FALSE(std::signbit(re) && re == 0) << c.what << ": negative zero";
        EXPECT_FALSE(std::signbit(im) && im == 0) << c.what << ": negative zero";
    }
}

// The one-operand functions take only a, meaning a + a·i. The length is |a|·√2, and the angle is
// π/4 for positive a and −3π/4 for negative a.
TEST(ComplexOps, LengthAndPolarAngleOfOneOperand)
{
    const double pi = std::numbers::pi;
    const struct {
        double a, length, angle;
    } cases[] = {
        {3, 3 * std::sqrt(2.0), pi / 4}, {-3, 3 * std::sqrt(2.0), -3 * pi / 4}, {1, std::sqrt(2.0), pi / 4},
        {-0.5, std::sqrt(0.5), -3 * pi / 4}, {0, 0, 0}, {-0.0, 0, 0}, // "-0" is 0, whose angle is 0 and not -pi
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(complexLength(ops, c.a), c.length, 1e-14) << c.a;
        // The check is exact to a few ulps. With atan2, −0.0 for both parts would give −π, so this
        // case proves that a signed zero is treated as plain 0.
        EXPECT_DOUBLE_EQ(complexPolarAngle(ops, c.a), c.angle) << c.a;
    }
}

TEST(ComplexOps, ResultTextsNeverShowInfinityOrNaN)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values print as numbers, negative zero prints as "0", and infinities and NaN print as
    // "Error".
    EXPECT_EQ(complexResultText(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(complexResultText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(complexResultText(inf), QStringLiteral("Error"));
    EXPECT_EQ(complexResultText(-inf), QStringLiteral("Error"));
    EXPECT_EQ(complexResultText(std::nan("")), QStringLiteral("Error"));
}

} // namespace
} // namespace yz::calc
