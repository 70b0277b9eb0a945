#pragma once
// Timing and peak memory of the office benchmarks that run our road beside another one in
// turns: each iteration runs both, which goes first alternates, and the figures are medians
// of the iterations (the machine is shared, and one slow iteration should not move a figure).
#include "helpers.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace yz::office::test {

struct Measure {
    double ms = 0;
    double peakMiB = 0; // how far the run raised the peak resident memory
    double highMiB = 0; // the process's peak resident memory during the run
};

// Runs `f` with the peak resident memory reset to what is resident now.
template <typename F> Measure measure(F&& f)
{
    restartPeakCount();
    const qint64 before = peakResidentKiB();
    QElapsedTimer t;
    t.start();
    f();
    Measure m;
    m.ms = t.nsecsElapsed() / 1e6;
    const qint64 high = peakResidentKiB();
    m.peakMiB = double(high - before) / 1024.0;
    m.highMiB = double(high) / 1024.0;
    return m;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Totals {
    std::vector<double> ours, other, ratio;
    double oursPeak = 0, otherPeak = 0, oursHigh = 0, otherHigh = 0;
    void add(const Measure& o, const Measure& r)
    {
        ours.push_back(o.ms);
        other.push_back(r.ms);
        ratio.push_back(o.ms / r.ms);
        oursPeak = std::max(oursPeak, o.peakMiB);
        otherPeak = std::max(otherPeak, r.peakMiB);
        oursHigh = std::max(oursHigh, o.highMiB);
        otherHigh = std::max(otherHigh, r.highMiB);
    }
    // `name` names the other road ("raw", "floor").
    void report(benchmark::State& s, const std::string& name) const
    {
        s.counters["ours_ms"] = median(ours);
        s.counters[name + "_ms"] = median(other);
        s.counters["ratio"] = median(ratio);
        s.counters["ours_peak_MiB"] = oursPeak;
        s.counters[name + "_peak_MiB"] = otherPeak;
        s.counters["ours_rss_MiB"] = oursHigh;
        s.counters[name + "_rss_MiB"] = otherHigh;
    }
};

// Each iteration runs both roads, the first alternating; the iteration's time is ours.
template <typename Ours, typename Other> Totals inTurns(benchmark::State& s, Ours&& ours, Other&& other)
{
    Totals t;
    int i = 0;
    for (auto _ : s) {
        Measure o, r;
        if (i++ % 2 == 0) {
            o = measure(ours);
            r = measure(other);
        } else {
            r = measure(other);
            o = measure(ours);
        }
        t.add(o, r);
        s.SetIterationTime(o.ms / 1000);
    }
    return t;
}

} // namespace yz::office::test
