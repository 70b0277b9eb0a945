// The statistics of a 50 x 50 array and a first-order equation over about 10^5 steps, through
// the window's calculation classes, beside the same work done straight with GSL. Both roads run
// in turns inside one benchmark run, so that they meet the same machine load.
#include "calculator/calcglobals.h"
#include "calculator/calculusops.h"
#include "calculator/statisticscalculator.h"
#include "numeric/calculus.h"
#include "numeric/statistics.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>
#include <gsl/gsl_sort.h>
#include <gsl/gsl_statistics_double.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace yz::calc;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

DoubleArray sampleArray(std::size_t n)
{
    DoubleArray a(n, n);
    for (std::size_t i = 0; i < a.values.size(); ++i)
        a.values[i] = double((i * 7919) % 101) / 4.0 - 12.0; // repeats, so the modes mean something
    return a;
}

// The nine values per row straight from GSL (no text): the floor under summarizeRows.
double rawStatistics(const DoubleArray& a, std::vector<double>& row)
{
    double sink = 0;
    for (std::size_t i = 0; i < a.rows; ++i) {
        std::copy_n(a.values.begin() + std::ptrdiff_t(i * a.cols), a.cols, row.begin());
        gsl_sort(row.data(), 1, a.cols);
        const double mean = gsl_stats_mean(row.data(), 1, a.cols);
        const double variance = gsl_stats_variance_m(row.data(), 1, a.cols, mean);
        const double sd = std::sqrt(variance);
        double mode = row[0];
        std::size_t best = 0;
        for (std::size_t j = 0; j < a.cols;) {
            std::size_t k = j;
            while (k < a.cols && row[k] == row[j])
                ++k;
            if (k - j > best) {
                best = k - j;
                mode = row[j];
            }
            j = k;
        }
        sink += row.front() + row.back() + (row.back() - row.front())
            + gsl_stats_median_from_sorted_data(row.data(), 1, a.cols) + mean + variance + sd
            + sd / std::sqrt(double(a.cols)) + mode;
    }
    return sink;
}

void BM_Statistics50x50Interleaved(benchmark::State& state)
{
    const DoubleArray a = sampleArray(50);
    std::vector<double> row(a.cols);
    Clock::duration ours{}, library{}, raw{};
    std::size_t sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sink += std::size_t(StatisticsCalculator().summarizeRows(a).size());
        const auto t1 = Clock::now();
        yz::numeric::StatisticsSummary summary;
        sink += std::size_t(yz::numeric::statisticsSummarize(a, summary));
        const auto t2 = Clock::now();
        sink += std::size_t(rawStatistics(a, row) != 0);
        const auto t3 = Clock::now();
        ours += t1 - t0;
        library += t2 - t1;
        raw += t3 - t2;
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ms(ours) / n;
    // The summary alone, without the result text.
    state.counters["summary_ms"] = ms(library) / n;
    state.counters["gsl_ms"] = ms(raw) / n;
    state.counters["ratio"] = ms(ours) / ms(raw);
}
BENCHMARK(BM_Statistics50x50Interleaved)->Unit(benchmark::kMillisecond);

// y' = y from (0, 1) to x = L, solved `rounds` times so that the window's solver takes about
// 10^5 steps in all: one solve cannot, as the tolerance is absolute and y grows as e^x, so
// past some L no step is small enough for it. L is the largest that still solves, up to 10^5
// steps. GSL then takes the same number of fixed steps of its Cash-Karp stepper over [0, L].
constexpr double kOdeTolerance = 1e-6;

struct OdeSetup {
    double length = 0;
    long steps = 0;
};

OdeSetup odeSetup()
{
    const yz::numeric::CalculusEngine engine;
    double lo = 1, hi = 400;
    OdeSetup best;
    for (int i = 0; i < 60; ++i) {
        const double length = (lo + hi) / 2;
        double y = 0;
        long steps = 0;
        if (engine.calculusSolveOde(0, 1, length, kOdeTolerance, 1e-3, 1e-12, y, steps) != 1 || steps > 100'000)
            hi = length;
        else
            lo = length;
        if (steps > 0 && std::abs(steps - 100'000) < std::abs(best.steps - 100'000))
            best = {length, steps};
    }
    return best;
}

int rhs(double, const double y[], double f[], void*)
{
    f[0] = y[0];
    return GSL_SUCCESS;
}

void BM_Ode1e5StepsInterleaved(benchmark::State& state)
{
    const OdeSetup setup = odeSetup();
    CalculusOps ops;
    gsl_odeiv2_system sys = {rhs, nullptr, 1, nullptr};
    gsl_odeiv2_step* stepper = gsl_odeiv2_step_alloc(gsl_odeiv2_step_rkck, 1);
    const double h = setup.length / double(setup.steps);
    const long rounds = (100'000 + setup.steps - 1) / setup.steps;
    Clock::duration ours{}, raw{};
    double sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (long r = 0; r < rounds; ++r)
            sink += solveFirstOrderOde(ops, 0, 1, setup.length, kOdeTolerance, 1e-3, 1e-12).size();
        const auto t1 = Clock::now();
        for (long r = 0; r < rounds; ++r) {
            double x = 0, y[1] = {1}, err[1];
            gsl_odeiv2_step_reset(stepper);
            for (long i = 0; i < setup.steps; ++i) {
                gsl_odeiv2_step_apply(stepper, x, h, y, err, nullptr, nullptr, &sys);
                x += h;
            }
            sink += y[0];
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        raw += t2 - t1;
    }
    gsl_odeiv2_step_free(stepper);
    benchmark::DoNotOptimize(sink);
    const double n = double(state.iterations());
    state.counters["steps"] = double(setup.steps * rounds);
    state.counters["x"] = setup.length;
    state.counters["ours_ms"] = ms(ours) / n;
    state.counters["gsl_ms"] = ms(raw) / n;
    state.counters["ratio"] = ms(ours) / ms(raw);
}
BENCHMARK(BM_Ode1e5StepsInterleaved)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
