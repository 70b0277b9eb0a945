// How long "=" and the base radios take on long numbers, measured through the key routines
// (the window's own work on top of them is one text write).
#include "calculator/calcglobals.h"
#include "calculator/calckeys.h"

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace yz::calc;

// A host that keeps the display text and the base radios in plain fields, so the key routines run
// with no window; the other callbacks do nothing. The radios start with only base 10 checked, and
// baseChecked uses at(), so a base other than 16, 10, 8 or 2 throws.
class BenchHost : public CalculatorHost {
public:
    QString display() const override { return shown; }
    void setDisplay(const QString& t) override { shown = t; }
    void refocusDisplay() override { }
    bool baseChecked(int base) const override { return checked.at(base); }
    void setBaseChecked(int base, bool c) override { checked[base] = c; }
    void setKeyEnabled(const QString&, bool) override { }
    void message(const QString&) override { }
    QString shown = QStringLiteral("0");
    std::map<int, bool> checked{{16, false}, {10, true}, {8, false}, {2, false}};
};

// Gives n decimal digits, digit i being (i * seed + 7) % 10, with the first forced to '9' so the
// number has no leading zero. For seed 7: i=0 gives 7, which is replaced by 9, then 14 % 10 = 4
// and 21 % 10 = 1, so the text starts "941".
QString digits(int n, int seed)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + char16_t((i * seed + 7) % 10));
    s[0] = QLatin1Char('9');
    return s;
}

// Each iteration plays what a user does for one "=": show a, press the operator, show b, press
// "=". The result replaces the display text, so both operands are written again on every pass.
void equalsOn(benchmark::State& state, void (CalculatorKeys::*op)(), const QString& places)
{
    const int n = int(state.range(0));
    const QString a = digits(n, 7), b = digits(n, 3);
    initCalculatorGlobals();
    // For the integer product the places leave the digits unchanged. For the quotient they set how
    // many digits follow the point.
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
    // Pairs with initCalculatorGlobals above, so the next benchmark starts from fresh globals.
    releaseCalculatorGlobals();
}

void BM_Multiply(benchmark::State& s)
{
    equalsOn(s, &CalculatorKeys::pressMultiply, QStringLiteral("5"));
}
void BM_DivideTo50Places(benchmark::State& s)
{
    equalsOn(s, &CalculatorKeys::pressDivide, QStringLiteral("50"));
}
// The argument is the digit count of each operand.
BENCHMARK(BM_Multiply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideTo50Places)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor for "=": the decimal texts read by GMP, the operation, the result written back as
// text. No display, no checks, no text form rules.
enum class RawOp { Add, Multiply, DivideTo50Places };

// Parses both texts, applies the operation and prints the result in base 10. Division to 50 places
// is done in integers: x * 10^50 / y, truncated. For example, 7 and 2 give 35 followed by 49
// zeros, the digits of 3.5 with no point written.
std::string rawEquals(RawOp op, const std::string& a, const std::string& b, const mpz_t scale50)
{
    mpz_t x, y, r;
    mpz_inits(x, y, r, nullptr);
    mpz_set_str(x, a.c_str(), 10);
    mpz_set_str(y, b.c_str(), 10);
    switch (op) {
    case RawOp::Add: mpz_add(r, x, y); break;
    case RawOp::Multiply: mpz_mul(r, x, y); break;
    case RawOp::DivideTo50Places:
        mpz_mul(x, x, scale50); // the power itself comes free
        mpz_tdiv_q(r, x, y);
        break;
    }
    // With a null buffer GMP allocates the text itself. std::free releases it, which matches GMP's
    // default allocator.
    char* text = mpz_get_str(nullptr, 10, r);
    std::string out(text);
    std::free(text);
    mpz_clears(x, y, r, nullptr);
    return out;
}

// Our "=" and the raw round trip on the same texts, alternating within one run so that both
// see the same machine state. Reported: each side's mean time per "=" and ours / raw.
void equalsAgainstRaw(benchmark::State& state, void (CalculatorKeys::*press)(), RawOp op)
{
    using Clock = std::chrono::steady_clock;
    const int n = int(state.range(0));
    const QString a = digits(n, 7), b = digits(n, 3);
    const std::string rawA = a.toStdString(), rawB = b.toStdString();
    mpz_t scale50;
    mpz_init(scale50);
    // 10^50 is built once, outside the timed loop, so the raw divide pays only for its multiply.
    mpz_ui_pow_ui(scale50, 10, 50);
    initCalculatorGlobals();
    // All three operations run at 50 places, the precision that rawEquals divides to.
    globals().gDecimalPlaces = QStringLiteral("50");
    BenchHost host;
    CalculatorKeys keys(host);
    const auto ours = [&] {
        host.shown = a;
        (keys.*press)();
        host.shown = b;
        keys.evaluateEquals();
        benchmark::DoNotOptimize(host.shown);
    };
    const auto raw = [&] { benchmark::DoNotOptimize(rawEquals(op, rawA, rawB, scale50)); };

    Clock::duration oursTotal{}, rawTotal{};
    bool oursFirst = true;
    // The order swaps on every pass, so neither side always runs first on a warmer cache. The two
    // intervals are then credited by which side ran first.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        oursFirst ? ours() : raw();
        const auto t1 = Clock::now();
        oursFirst ? raw() : ours();
        const auto t2 = Clock::now();
        oursTotal += oursFirst ? t1 - t0 : t2 - t1;
        rawTotal += oursFirst ? t2 - t1 : t1 - t0;
        // Only our time is handed to the framework as manual time, so its time column is our "=".
        // The raw side shows up only in the counters.
        state.SetIterationTime(std::chrono::duration<double>(oursFirst ? t1 - t0 : t2 - t1).count());
        oursFirst = !oursFirst;
    }
    // Turns total seconds into mean microseconds per "=". For example, 0.5 s over 1000 iterations
    // gives 500 µs.
    const double us = 1e6 / double(state.iterations());
    state.counters["ours_us"] = std::chrono::duration<double>(oursTotal).count() * us;
    state.counters["raw_us"] = std::chrono::duration<double>(rawTotal).count() * us;
    // Both totals share one duration type, so the ratio of their tick counts has no unit.
    state.counters["ours/raw"] = double(oursTotal.count()) / double(rawTotal.count());
    releaseCalculatorGlobals();
    mpz_clear(scale50);
}

void BM_AddVsRaw(benchmark::State& s)
{
    equalsAgainstRaw(s, &CalculatorKeys::pressAdd, RawOp::Add);
}
void BM_MultiplyVsRaw(benchmark::State& s)
{
    equalsAgainstRaw(s, &CalculatorKeys::pressMultiply, RawOp::Multiply);
}
void BM_DivideTo50PlacesVsRaw(benchmark::State& s)
{
    equalsAgainstRaw(s, &CalculatorKeys::pressDivide, RawOp::DivideTo50Places);
}
// UseManualTime is what makes the SetIterationTime values count as the reported time.
BENCHMARK(BM_AddVsRaw)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiplyVsRaw)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DivideTo50PlacesVsRaw)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The host starts in base 10, so each pass converts the decimal text to binary and then back. Each
// later pass starts again from the original decimal text.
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

} // namespace

BENCHMARK_MAIN();
