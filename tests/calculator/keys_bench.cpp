// How long "=" and the base radios take on long numbers, measured through the key routines
// (the window's own work on top of them is one text write).
#include "calculator/calcglobals.h"
#include "calculator/calckeys.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {

using namespace yz::calc;

class BenchHost : public CalculatorHost {
public:
    QString display() const override { return shown; }
    void setDisplay(const QString& t) override { shown = t; }
    void refocusDisplay() override {}
    bool baseChecked(int base) const override { return checked.at(base); }
    void setBaseChecked(int base, bool c) override { checked[base] = c; }
    void setKeyEnabled(const QString&, bool) override {}
    void message(const QString&) override {}
    QString shown = QStringLiteral("0");
    std::map<int, bool> checked{{16, false}, {10, true}, {8, false}, {2, false}};
};

QString digits(int n, int seed)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + char16_t((i * seed + 7) % 10));
    s[0] = QLatin1Char('9');
    return s;
}

void equalsOn(benchmark::State& state, void (CalculatorKeys::*op)(), const QString& places)
{
    const int n = int(state.range(0));
    const QString a = digits(n, 7), b = digits(n, 3);
    initCalculatorGlobals();
    globals().gDecimalPlaces = places;
    BenchHost host;
    CalculatorKeys keys(host);
    for (auto _ : state) {
        host.shown = a;
        (keys.*op)();
        host.shown = b;
        keys.evaluateEquals();
        benchmark::DoNotOptimize(host.shown);
    }
    releaseCalculatorGlobals();
}

void BM_Multiply(benchmark::State& s) { equalsOn(s, &CalculatorKeys::pressMultiply, QStringLiteral("5")); }
void BM_DivideTo50Places(benchmark::State& s) { equalsOn(s, &CalculatorKeys::pressDivide, QStringLiteral("50")); }
BENCHMARK(BM_Multiply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideTo50Places)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DecimalToBinaryAndBack(benchmark::State& state)
{
    const QString a = digits(int(state.range(0)), 7);
    initCalculatorGlobals();
    BenchHost host;
    CalculatorKeys keys(host);
    for (auto _ : state) {
        host.shown = a;
        keys.switchToBase(2);
        keys.switchToBase(10);
        benchmark::DoNotOptimize(host.shown);
    }
    releaseCalculatorGlobals();
}
BENCHMARK(BM_DecimalToBinaryAndBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
