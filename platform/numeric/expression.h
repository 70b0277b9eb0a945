#pragma once

// Definite integrals of typed expressions.
//
// Expression grammar (muParser): numbers with "." as the point and an
// optional exponent ("1.5e3"); the variable x (also written X); operators
// + - * / ^ (^ binds tighter than unary minus: -2^2 = -4), parentheses,
// comparisons, && || and ?:; constants pi and e (also _pi, _e); functions
// sin cos tan cot asin acos atan atan2 sinh cosh tanh asinh acosh atanh
// exp sqrt abs sign rint pow(a,b) log ln (both natural), log10 log2,
// min max sum avg. Angles are in radians. There is no implicit
// multiplication ("2x" is refused). The expression is evaluated as pure
// arithmetic; nothing in it can reach files, programs or the system.

#include <memory>
#include <string>
#include <string_view>

namespace yz::numeric {

inline constexpr std::size_t kMaxExpressionLength = 10'000;
inline constexpr std::size_t kMaxIntegrationIntervals = 1000;

// The integral of `expression` in x from `lower` to `upper` (note the order
// of the arguments: upper first), to within the absolute `errorBound`, by
// adaptive Gauss-Kronrod quadrature with extrapolation (GSL QAGS, at most
// kMaxIntegrationIntervals subintervals; relative tolerance floor 1e-12).
// upper < lower gives the negated integral; equal limits give 0. The
// integrand is never evaluated at the limits, so log(x) on [0, 1] works.
// Fails (result untouched) for an empty, over-long or malformed expression,
// an unknown name, non-finite limits, an error bound that is not a positive
// finite number, a quadrature that does not reach the bound, or a
// non-finite value.
bool expressionIntegrate(std::string_view expression, double upper, double lower, double errorBound, double& result);

namespace detail {

// A parsed expression in x and y, evaluated many times. Not thread-safe;
// copies share nothing.
class CompiledExpression {
public:
    CompiledExpression();
    ~CompiledExpression();
    CompiledExpression(const CompiledExpression&) = delete;
    CompiledExpression& operator=(const CompiledExpression&) = delete;

    // false for an empty, over-long or malformed text or an unknown name.
    // `allowY` lets the text use the variable y (also Y).
    bool compile(std::string_view text, bool allowY);
    bool valid() const { return valid_; }
    // NaN when the text is not valid or evaluation fails.
    double operator()(double x, double y = 0.0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool valid_ = false;
};

} // namespace detail

} // namespace yz::numeric
