#include "calculator/calculusops.h"

#include "core/numtext.h"
#include "numeric/calculus.h"

#include <cmath>
#include <cstdint>

namespace yz::calc {

namespace {

constexpr double kTolerance = 1e-7;

// The engine behind every CalculusOps: its integrand and equation are compiled once. The
// object's own cell stays 0, as the program never initialises the engine itself.
yz::numeric::CalculusEngine& engineOf(CalculusOps&)
{
    static yz::numeric::CalculusEngine engine;
    return engine;
}

// Whole numbers past any index or panel count the engine accepts saturate, so the engine
// refuses them instead of the conversion overflowing.
std::int64_t toWhole(double v)
{
    constexpr double kLargest = 4.0e18;
    return v >= kLargest ? static_cast<std::int64_t>(kLargest) : static_cast<std::int64_t>(std::trunc(v));
}

QString integralText(double v)
{
    return std::isnan(v) ? QString() : yz::numberToQText(v);
}

} // namespace

QString lowerLimitRefusal()
{
    return QStringLiteral("000: 参数错误,积分下限必须为> 0 的正整数");
}
QString upperLimitRefusal()
{
    return QStringLiteral("000: 参数错误,积分上限必须为> 0 的正整数");
}
QString sampleIntervalRefusal()
{
    return QStringLiteral("000: 参数错误,样本区间必须为> 0 的正整数");
}

bool wholeNumberTest(double v)
{
    return v - std::floor(v) <= kTolerance && v >= -kTolerance;
}

QString integrateNumerically(
    CalculusOps& ops, int mode, const std::vector<double>& samples, double interval, double lower, double upper)
{
    const yz::numeric::CalculusEngine& engine = engineOf(ops);
    if (mode == 1) {
        if (!wholeNumberTest(lower))
            return lowerLimitRefusal();
        if (!wholeNumberTest(upper))
            return upperLimitRefusal();
        return integralText(engine.calculusIntegrateSamples(samples, interval, toWhole(lower), toWhole(upper)));
    }
    if (!wholeNumberTest(interval))
        return sampleIntervalRefusal();
    return integralText(engine.calculusIntegrateFunction(toWhole(interval), lower, upper));
}

QString solveFirstOrderOde(
    CalculusOps& ops, double x0, double y0, double x, double tolerance, double initialStep, double minimumStep)
{
    if (initialStep - minimumStep < -kTolerance)
        return QString();
    double y = 0.0;
    long steps = 0;
    if (engineOf(ops).calculusSolveOde(x0, y0, x, tolerance, initialStep, minimumStep, y, steps) != 1)
        return QString();
    return yz::numberToQText(y);
}

} // namespace yz::calc
