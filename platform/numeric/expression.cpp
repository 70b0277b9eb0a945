/*
 * Wraps muParser in CompiledExpression and integrates a compiled expression with GSL QAGS. The
 * parser is bound to the x and y fields of a heap Impl, so each evaluation only stores the two
 * values and re-evaluates. expressionIntegrate compiles the text first, then passes the
 * CompiledExpression through the gsl_function params pointer to integrand, which calls it at each
 * point GSL picks.
 */
#include "numeric/expression.h"

#include <cmath>
#include <limits>
#include <new>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <muParser.h>

#include "numeric/gslguard.h"

namespace yz::numeric {

namespace detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 2.71828182845904523536;

double cot(double v)
{
    return 1.0 / std::tan(v);
}
double powFn(double a, double b)
{
    return std::pow(a, b);
}
double naturalLog(double v)
{
    return std::log(v);
}

} // namespace

// The parser keeps the addresses of x and y, so Impl stays on the heap behind impl_ and those
// addresses never move; they are mutable so the const operator() can set them.
struct CompiledExpression::Impl {
    mu::Parser parser;
    mutable double x = 0.0;
    mutable double y = 0.0;
};

CompiledExpression::CompiledExpression() = default;
CompiledExpression::~CompiledExpression() = default;

bool CompiledExpression::compile(std::string_view text, bool allowY)
{
    // Clearing first means a failed compile leaves the object invalid rather than holding the
    // previous expression.
    valid_ = false;
    impl_.reset();
    if (text.empty() || text.size() > kMaxExpressionLength)
        return false;
    try {
        auto impl = std::make_unique<Impl>();
        mu::Parser& p = impl->parser;
        p.DefineVar("x", &impl->x);
        p.DefineVar("X", &impl->x);
        if (allowY) {
            p.DefineVar("y", &impl->y);
            p.DefineVar("Y", &impl->y);
        }
        p.DefineConst("pi", kPi);
        p.DefineConst("e", kE);
        p.DefineFun("cot", cot);
        p.DefineFun("pow", powFn);
        // "log" is the natural logarithm whatever the parser's default is.
        p.DefineFun("log", naturalLog);
        p.DefineFun("ln", naturalLog);
        p.SetExpr(std::string(text));
        // Parsing happens at the first evaluation; its errors throw here.
        (void)p.Eval();
        impl_ = std::move(impl);
        valid_ = true;
        return true;
    } catch (const mu::Parser::exception_type&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

double CompiledExpression::operator()(double x, double y) const
{
    if (!valid_)
        return std::numeric_limits<double>::quiet_NaN();
    try {
        impl_->x = x;
        impl_->y = y;
        return impl_->parser.Eval();
    } catch (...) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace detail

namespace {

double integrand(double x, void* data)
{
    const auto* f = static_cast<const detail::CompiledExpression*>(data);
    return (*f)(x);
}

struct Workspace {
    gsl_integration_workspace* w;
    explicit Workspace(std::size_t n) : w(gsl_integration_workspace_alloc(n)) { }
    ~Workspace()
    {
        if (w)
            gsl_integration_workspace_free(w);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
};

} // namespace

bool expressionIntegrate(std::string_view expression, double upper, double lower, double errorBound, double& result)
{
    detail::ensureGslErrorsReturned();
    // isfinite already refuses NaN; the extra test refuses a bound of zero or below.
    if (!std::isfinite(upper) || !std::isfinite(lower) || !std::isfinite(errorBound) || !(errorBound > 0.0))
        return false;
    try {
        detail::CompiledExpression f;
        if (!f.compile(expression, false))
            return false;
        // Equal limits skip QAGS, but only after compiling, so a malformed expression still fails
        // with them.
        if (upper == lower) {
            result = 0.0;
            return true;
        }
        Workspace ws(kMaxIntegrationIntervals);
        if (!ws.w)
            return false;
        gsl_function fn;
        fn.function = integrand;
        // The integrand reaches the expression through this pointer; f lives in this frame and
        // outlasts the QAGS call.
        fn.params = &f;
        double value = 0.0, error = 0.0;
        // GSL takes lower before upper, the reverse of this function's parameters; errorBound is
        // the absolute tolerance and 1e-12 the relative one, and any status but success fails.
        const int status =
            gsl_integration_qags(&fn, lower, upper, errorBound, 1e-12, kMaxIntegrationIntervals, ws.w, &value, &error);
        if (status != GSL_SUCCESS || !std::isfinite(value))
            return false;
        // Adding 0.0 turns a negative zero into positive zero.
        result = value + 0.0;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace yz::numeric
