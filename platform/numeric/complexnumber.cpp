#include "numeric/complexnumber.h"

#include <cmath>
#include <complex>
#include <limits>

namespace yz::numeric {

namespace {

// Adding +0.0 turns -0.0 into +0.0 and leaves every other value alone.
double unsignedZero(double v)
{
    return v + 0.0;
}

ComplexNumber make(std::complex<double> z)
{
    return {unsignedZero(z.real()), unsignedZero(z.imag())};
}

std::complex<double> asStd(const ComplexNumber& x)
{
    return {unsignedZero(x.real), unsignedZero(x.imaginary)};
}

} // namespace

ComplexNumber complexAdd(const ComplexNumber& x, const ComplexNumber& y)
{
    return make(asStd(x) + asStd(y));
}

ComplexNumber complexSubtract(const ComplexNumber& x, const ComplexNumber& y)
{
    return make(asStd(x) - asStd(y));
}

ComplexNumber complexMultiply(const ComplexNumber& x, const ComplexNumber& y)
{
    const double a = x.real, b = x.imaginary, c = y.real, d = y.imaginary;
    // Written out: the library operator* may take a slow path for NaN checks
    // and gives the same value for finite operands.
    return make({a * c - b * d, a * d + b * c});
}

ComplexNumber complexDivide(const ComplexNumber& x, const ComplexNumber& y)
{
    if (y.real == 0.0 && y.imaginary == 0.0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // Smith's method keeps intermediate values in range.
    const double a = x.real, b = x.imaginary, c = y.real, d = y.imaginary;
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c, den = c + d * r;
        return make({(a + b * r) / den, (b - a * r) / den});
    }
    const double r = c / d, den = c * r + d;
    return make({(a * r + b) / den, (b * r - a) / den});
}

ComplexNumber complexPower(const ComplexNumber& x, const ComplexNumber& y)
{
    const std::complex<double> base = asStd(x);
    const std::complex<double> exponent = asStd(y);
    if (base == 0.0) {
        // Decided here, not left to std::pow, whose answer for a zero base
        // differs between constant folding and run time.
        if (exponent == 0.0)
            return {1.0, 0.0};
        return {0.0, 0.0};
    }
    return make(std::exp(exponent * std::log(base)));
}

double complexModulus(const ComplexNumber& x)
{
    return std::hypot(x.real, x.imaginary);
}

double complexArgument(const ComplexNumber& x)
{
    if (x.real == 0.0 && x.imaginary == 0.0)
        return 0.0;
    return unsignedZero(std::atan2(unsignedZero(x.imaginary), unsignedZero(x.real)));
}

} // namespace yz::numeric
