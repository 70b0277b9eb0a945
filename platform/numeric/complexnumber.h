#pragma once

// Complex numbers of doubles.
//
// Conventions:
//   - power x^y is the principal value exp(y * Log x); 0^0 = 1 and 0^y = 0
//     for any other y (the base 0 has no logarithm);
//   - division by 0 + 0i gives NaN + NaN i (the caller writes its text);
//   - argument is atan2(imaginary, real) in radians, in (-pi, pi]; the
//     argument of 0 is 0, also for a "negative zero" operand;
//   - modulus is hypot(real, imaginary);
//   - results never carry a negative zero: -0 becomes 0.

namespace yz::numeric {

struct ComplexNumber {
    double real = 0.0;
    double imaginary = 0.0;

    friend bool operator==(const ComplexNumber&, const ComplexNumber&) = default;
};

ComplexNumber complexAdd(const ComplexNumber& x, const ComplexNumber& y);
ComplexNumber complexSubtract(const ComplexNumber& x, const ComplexNumber& y);
ComplexNumber complexMultiply(const ComplexNumber& x, const ComplexNumber& y);
ComplexNumber complexDivide(const ComplexNumber& x, const ComplexNumber& y);
ComplexNumber complexPower(const ComplexNumber& x, const ComplexNumber& y);
double complexModulus(const ComplexNumber& x);
double complexArgument(const ComplexNumber& x);

} // namespace yz::numeric
