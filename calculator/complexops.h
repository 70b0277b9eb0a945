#pragma once
// ComplexOps: the complex-number window's calculations. An operand is one double a standing
// for the complex number a + a·i; the library does the arithmetic (principal-value power,
// argument in radians in (-pi, pi], division by zero giving NaN parts).
#include "calculator/calcglobals.h"

#include <QString>

namespace yz::calc {

// Two operands a and b; re and im receive the result's parts.
void addComplex(const ComplexOps&, double a, double b, double& re, double& im);
void subtractComplex(const ComplexOps&, double a, double b, double& re, double& im);
void multiplyComplex(const ComplexOps&, double a, double b, double& re, double& im);
void divideComplex(const ComplexOps&, double a, double b, double& re, double& im);
void powerComplex(const ComplexOps&, double a, double b, double& re, double& im);
// One operand a.
double complexLength(const ComplexOps&, double a);
double complexPolarAngle(const ComplexOps&, double a);

// The text a result box shows: the shared number text, or "Error" for a value that is no
// finite number (a division by zero, an overflow).
QString complexResultText(double v);

} // namespace yz::calc
