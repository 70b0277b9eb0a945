#pragma once

// Numerical integration and a first-order differential equation.
//
// The calculator hands over no integrand and no right-hand side; the engine
// holds them as expression texts (grammar of expression.h): by default the
// integrand g(x) = exp(x) and the equation y' = f(x, y) = y, whose exact
// answers e^b - e^a and y0 e^(x - x0) make the results checkable.
//
// Failures of the two integrals are NaN (the caller writes its text); the
// equation solver returns 0. An engine serves one thread at a time.

#include <cstdint>
#include <string_view>
#include <vector>

#include "numeric/expression.h"

namespace yz::numeric {

inline constexpr std::int64_t kMaxSimpsonPanels = 1'000'000;
inline constexpr long kMaxOdeSteps = 1'000'000;

class CalculusEngine {
public:
    static constexpr std::string_view kDefaultIntegrand = "exp(x)";
    static constexpr std::string_view kDefaultRightHandSide = "y";

    CalculusEngine();
    // Other texts, e.g. from a setting. A text that does not compile makes
    // the operation that needs it fail.
    CalculusEngine(std::string_view integrand, std::string_view rightHandSide);
    // A copy compiles the same texts again.
    CalculusEngine(const CalculusEngine& other);
    CalculusEngine& operator=(const CalculusEngine& other);

    // Trapezoid rule over samples[lower..upper] (0-based indices) with the
    // spacing `interval`: interval * (s_lo/2 + s_lo+1 + ... + s_hi/2).
    // lower > upper gives the negative of the reversed span, lower = upper
    // gives 0. NaN for a negative index, an index past the last sample (also
    // with no samples), or a non-finite interval or sample.
    double calculusIntegrateSamples(
        const std::vector<double>& samples, double interval, std::int64_t lower, std::int64_t upper) const;

    // Composite Simpson rule for the integrand over `intervals` equal panels
    // between the limits, each panel with its own midpoint (any count >= 1
    // works). Equal limits give 0; upper < lower the negated value. NaN for
    // intervals < 1 or > kMaxSimpsonPanels, non-finite limits, or a
    // non-finite value.
    double calculusIntegrateFunction(std::int64_t intervals, double lower, double upper) const;

    // y at `x` of y' = f(x, y), y(x0) = y0, by the Runge-Kutta-Merson method
    // with step control: a step is repeated at half size while its error
    // estimate exceeds tolerance * |h|, and the next step is doubled when the
    // estimate is below tolerance * |h| / 32. The solver steps toward x from
    // either side and lands exactly on x. |initialStep| and |minimumStep|
    // are used; the minimum is raised to 1e-12 * max(1, |x - x0|) so that
    // the work is always bounded.
    // Returns 1 with `y` set on success, else 0 with `y` untouched: a
    // non-finite argument, tolerance <= 0, an initial step of 0 for x != x0,
    // a step that would have to fall below the minimum, more than
    // kMaxOdeSteps steps, or a non-finite value. `steps` receives the number
    // of accepted steps. x = x0 gives y0.
    int calculusSolveOde(double x0, double y0, double x, double tolerance, double initialStep, double minimumStep,
        double& y, long& steps) const;

private:
    std::string integrandText_;
    std::string rightHandSideText_;
    detail::CompiledExpression integrand_;
    detail::CompiledExpression rightHandSide_;
};

} // namespace yz::numeric
