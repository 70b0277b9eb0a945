/*
 * Computes three results on doubles: a trapezoid sum over given samples, a composite Simpson
 * integral of the compiled integrand, and an adaptive Runge-Kutta-Merson solution of y' = f(x, y)
 * with the compiled right-hand side. Each constructor and the assignment compile the stored texts
 * into integrand_ and rightHandSide_. The Simpson integral and the solver check valid() on the
 * compiled form they use before calling it. Results that pass the finite checks get +0.0 added,
 * which turns a negative zero into 0.
 */
#include "numeric/calculus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace yz::numeric {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

CalculusEngine::CalculusEngine() : CalculusEngine(kDefaultIntegrand, kDefaultRightHandSide)
{ }

CalculusEngine::CalculusEngine(std::string_view integrand, std::string_view rightHandSide)
    : integrandText_(integrand), rightHandSideText_(rightHandSide)
{
    integrand_.compile(integrandText_, false);
    rightHandSide_.compile(rightHandSideText_, true);
}

CalculusEngine::CalculusEngine(const CalculusEngine& other)
    : CalculusEngine(other.integrandText_, other.rightHandSideText_)
{ }

CalculusEngine& CalculusEngine::operator=(const CalculusEngine& other)
{
    if (this != &other) {
        integrandText_ = other.integrandText_;
        rightHandSideText_ = other.rightHandSideText_;
        integrand_.compile(integrandText_, false);
        rightHandSide_.compile(rightHandSideText_, true);
    }
    return *this;
}

double CalculusEngine::calculusIntegrateSamples(
    const std::vector<double>& samples, double interval, std::int64_t lower, std::int64_t upper) const
{
    // Negative indices and indices at or past the sample count are refused. An empty vector has
    // count 0, so it always fails here.
    if (!std::isfinite(interval) || lower < 0 || upper < 0)
        return kNaN;
    const auto count = static_cast<std::int64_t>(samples.size());
    if (lower >= count || upper >= count)
        return kNaN;
    if (lower == upper)
        return 0.0;
    // The span is always summed from the smaller to the larger index and negated afterwards.
    // Example: samples {1, 2, 3}, interval 0.5, lower 2, upper 0 give lo 0, hi 2, sum (1 + 3) / 2
    // + 2 = 4, value 2, result -2.
    const bool reversed = lower > upper;
    const auto lo = static_cast<std::size_t>(std::min(lower, upper));
    const auto hi = static_cast<std::size_t>(std::max(lower, upper));
    double sum = (samples[lo] + samples[hi]) / 2.0;
    for (std::size_t i = lo + 1; i < hi; ++i)
        sum += samples[i];
    const double value = interval * sum;
    // Samples are not checked one by one, so a NaN or infinite sample, or an overflowing product,
    // is caught here.
    if (!std::isfinite(value))
        return kNaN;
    return (reversed ? -value : value) + 0.0;
}

double CalculusEngine::calculusIntegrateFunction(std::int64_t intervals, double lower, double upper) const
{
    if (intervals < 1 || intervals > kMaxSimpsonPanels || !std::isfinite(lower) || !std::isfinite(upper)
        || !integrand_.valid())
        return kNaN;
    if (lower == upper)
        return 0.0;
    const double h = (upper - lower) / static_cast<double>(intervals);
    double ends = 0.0, mids = 0.0;
    for (std::int64_t i = 0; i < intervals; ++i) {
        const double a = lower + static_cast<double>(i) * h;
        // The last panel ends exactly on upper rather than on the accumulated a + h, so rounding
        // in i * h cannot shift the right limit. When upper < lower, h is negative and the result
        // is negated with no separate branch.
        const double b = i + 1 == intervals ? upper : a + h;
        // Inner nodes are evaluated twice, once for each neighbouring panel. Example: 2 panels
        // over [0, 1] give h 0.5, ends g(0) + 2 g(0.5) + g(1), and mids g(0.25) + g(0.75).
        ends += integrand_(a) + integrand_(b);
        mids += integrand_((a + b) / 2.0);
    }
    const double value = h / 6.0 * (ends + 4.0 * mids);
    if (!std::isfinite(value))
        return kNaN;
    return value + 0.0;
}

int CalculusEngine::calculusSolveOde(double x0, double y0, double x, double tolerance, double initialStep,
    double minimumStep, double& y, long& steps) const
{
    steps = 0;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x) || !std::isfinite(tolerance)
        || !std::isfinite(initialStep) || !std::isfinite(minimumStep) || !(tolerance > 0.0) || !rightHandSide_.valid())
        return 0;
    if (x == x0) {
        y = y0 + 0.0;
        return 1;
    }
    const double span = std::fabs(x - x0);
    const double direction = x > x0 ? 1.0 : -1.0;
    // This floor keeps halving finite even for minimumStep 0. For |x - x0| = 5 it is at least
    // 5e-12.
    const double hMin = std::max(std::fabs(minimumStep), 1e-12 * std::max(1.0, span));
    double h = std::fabs(initialStep);
    if (h == 0.0)
        return 0;
    h = std::max(h, hMin);
    const auto& f = rightHandSide_;
    double xc = x0, yc = y0;
    long accepted = 0;
    // Rejected attempts also use up work, so the loop is bounded. If work runs out, xc stays short
    // of x and the check below fails.
    for (long work = 0; work < 4 * kMaxOdeSteps; ++work) {
        const double remaining = std::fabs(x - xc);
        if (remaining == 0.0)
            break;
        double step = std::min(h, remaining);
        const bool last = step == remaining;
        const double hs = direction * step;
        const double k1 = hs * f(xc, yc);
        const double k2 = hs * f(xc + hs / 3.0, yc + k1 / 3.0);
        const double k3 = hs * f(xc + hs / 3.0, yc + k1 / 6.0 + k2 / 6.0);
        const double k4 = hs * f(xc + hs / 2.0, yc + k1 / 8.0 + 3.0 * k3 / 8.0);
        const double k5 = hs * f(xc + hs, yc + k1 / 2.0 - 3.0 * k3 / 2.0 + 2.0 * k4);
        // The Merson error estimate is compared with tolerance * step, so the tolerance applies
        // per unit of x.
        const double estimate = std::fabs(2.0 * k1 - 9.0 * k3 + 8.0 * k4 - k5) / 30.0;
        if (!std::isfinite(estimate) || !std::isfinite(k5))
            return 0;
        if (estimate > tolerance * step) {
            // Too coarse: halve and try again, unless the minimum is reached.
            // The clipped last step may be shorter than the minimum itself.
            if (step / 2.0 < hMin)
                return 0;
            h = step / 2.0;
            continue;
        }
        yc += (k1 + 4.0 * k4 + k5) / 6.0;
        xc = last ? x : xc + hs;
        if (++accepted > kMaxOdeSteps || !std::isfinite(yc))
            return 0;
        // After an accepted step, h only grows: it doubles for a small estimate and is otherwise
        // kept, since step never exceeds h.
        if (estimate < tolerance * step / 32.0)
            h = step * 2.0;
        else
            h = std::max(h, step);
        if (last)
            break;
    }
    if (xc != x)
        return 0;
    y = yc + 0.0;
    steps = accepted;
    return 1;
}

} // namespace yz::numeric
