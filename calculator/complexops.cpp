/*
 * Wraps the library's complex functions for the complex window. operand turns each double a into a
 * + a·i, the library does the arithmetic, and the result is either split into re and im or
 * returned as one double. The ComplexOps argument is never read. complexResultText turns a value
 * into the text its box shows.
 */
#include "calculator/complexops.h"

#include "core/numtext.h"
#include "numeric/complexnumber.h"

#include <cmath>

namespace yz::calc {

namespace {

using yz::numeric::ComplexNumber;

// "-0" typed into a box is the number 0: its angle is 0, not -pi.
ComplexNumber operand(double a)
{
    // Adding +0.0 turns -0.0 into +0.0 and leaves every other value unchanged.
    a += 0.0;
    // Both parts take the same value: 2 becomes 2 + 2i, so complexLength(3) is the modulus of 3 +
    // 3i, and a negative a lies on the diagonal in the third quadrant.
    return ComplexNumber{a, a};
}

template <class Op> void twoOperands(Op op, double a, double b, double& re, double& im)
{
    const ComplexNumber z = op(operand(a), operand(b));
    re = z.real;
    im = z.imaginary;
}

} // namespace

void addComplex(const ComplexOps&, double a, double b, double& re, double& im)
{
    twoOperands(yz::numeric::complexAdd, a, b, re, im);
}

void subtractComplex(const ComplexOps&, double a, double b, double& re, double& im)
{
    twoOperands(yz::numeric::complexSubtract, a, b, re, im);
}

void multiplyComplex(const ComplexOps&, double a, double b, double& re, double& im)
{
    twoOperands(yz::numeric::complexMultiply, a, b, re, im);
}

void divideComplex(const ComplexOps&, double a, double b, double& re, double& im)
{
    twoOperands(yz::numeric::complexDivide, a, b, re, im);
}

void powerComplex(const ComplexOps&, double a, double b, double& re, double& im)
{
    twoOperands(yz::numeric::complexPower, a, b, re, im);
}

double complexLength(const ComplexOps&, double a)
{
    return yz::numeric::complexModulus(operand(a));
}

double complexPolarAngle(const ComplexOps&, double a)
{
    return yz::numeric::complexArgument(operand(a));
}

QString complexResultText(double v)
{
    // isfinite rejects NaN as well as both infinities, so each of them shows as "Error".
    return std::isfinite(v) ? yz::numberToQText(v) : QStringLiteral("Error");
}

} // namespace yz::calc
