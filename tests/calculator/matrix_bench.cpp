// The matrix window's path for a 50 x 50 inverse and product (and the largest inverse): MatrixText read, the operation,
// the result written as MatrixText. Against the same operation on raw GSL, with and without a
// plain text round trip (strtod in, "%.15g" out), alternating within one run.
#include "calculator/matrixops.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_blas.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_permutation.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace yz::calc;

// The matrix order shared by sample, asMatrixText, Raw, readPlain and writePlain. It must be set
// before any of them runs, since all their sizes follow it.
int gOrder = 50; // set by each benchmark from its argument

// A well-conditioned matrix with values of mixed length: diagonally dominant.
std::vector<double> sample(int seed)
{
    // Off-diagonal entries lie in [-100, 99.99], and diagonal entries are 5000 higher. For
    // example, x % 20000 = 12345 gives 123.45 − 100 = 23.45.
    std::vector<double> v(std::size_t(gOrder * gOrder));
    // Unsigned arithmetic wraps modulo 2^32. Scaling the seed spreads seeds 1 and 2 far apart
    // before the generator steps.
    unsigned x = unsigned(seed) * 2654435761u;
    for (int i = 0; i < gOrder; ++i)
        for (int j = 0; j < gOrder; ++j) {
            x = x * 1103515245u + 12345u;
            v[std::size_t(i * gOrder + j)] = double(x % 20000) / 100.0 - 100.0 + (i == j ? 5000.0 : 0.0);
        }
    return v;
}

// Builds the MatrixText that the window would hold, so the measured path starts from the same text
// as a user's.
QString asMatrixText(const std::vector<double>& v)
{
    DoubleArray a(gOrder, gOrder);
    a.values = v;
    return formatMatrixText(MatrixOps{}, a);
}

enum class Op { Inverse, Product };

// Owns five GSL buffers sized from gOrder when it is built, and frees them when destroyed.
struct Raw {
    Raw()
        : a(gsl_matrix_alloc(gOrder, gOrder)),
          b(gsl_matrix_alloc(gOrder, gOrder)),
          lu(gsl_matrix_alloc(gOrder, gOrder)),
          out(gsl_matrix_alloc(gOrder, gOrder)),
          perm(gsl_permutation_alloc(gOrder))
    { }
    ~Raw()
    {
        gsl_matrix_free(a);
        gsl_matrix_free(b);
        gsl_matrix_free(lu);
        gsl_matrix_free(out);
        gsl_permutation_free(perm);
    }
    // The inverse works on lu, a copy of a, because the LU decomposition overwrites its input; a
    // stays the same for every pass. The product computes out = 1.0·a·b + 0.0·out.
    void run(Op op)
    {
        if (op == Op::Inverse) {
            int sign = 0;
            gsl_matrix_memcpy(lu, a);
            gsl_linalg_LU_decomp(lu, perm, &sign);
            gsl_linalg_LU_invert(lu, perm, out);
        } else {
            gsl_blas_dgemm(CblasNoTrans, CblasNoTrans, 1.0, a, b, 0.0, out);
        }
    }
    gsl_matrix *a, *b, *lu, *out;
    gsl_permutation* perm;
};

// Reads numbers into the flat data array row by row. Between numbers it skips only commas, spaces,
// CR and LF.
void readPlain(const std::string& text, gsl_matrix* m)
{
    const char* p = text.c_str();
    for (std::size_t k = 0; k < std::size_t(gOrder * gOrder); ++k) {
        char* end = nullptr;
        m->data[k] = std::strtod(p, &end);
        p = end;
        while (*p == ',' || *p == ' ' || *p == '\r' || *p == '\n')
            ++p;
    }
}

// Writes each value with 15 significant digits, commas between columns and CRLF after each row.
std::string writePlain(const gsl_matrix* m)
{
    std::string s;
    s.reserve(gOrder * gOrder * 20);
    char buf[32];
    for (int i = 0; i < gOrder; ++i) {
        for (int j = 0; j < gOrder; ++j) {
            std::snprintf(buf, sizeof buf, "%.15g", gsl_matrix_get(m, i, j));
            s += buf;
            if (j + 1 < gOrder)
                s += ',';
        }
        s += "\r\n";
    }
    return s;
}

// Ours and raw alternate, each in turn first; the manual time is ours.
void againstRaw(benchmark::State& state, Op op, bool rawWithText)
{
    using Clock = std::chrono::steady_clock;
    // Set first, because sample, the texts and Raw all size themselves from it.
    gOrder = int(state.range(0));
    const std::vector<double> va = sample(1), vb = sample(2);
    const QString ta = asMatrixText(va), tb = asMatrixText(vb);
    const std::string pa = ta.toStdString(), pb = tb.toStdString();
    const MatrixOps ops;
    Raw raw;
    // The raw matrices hold the same numbers as the texts, so the run without text starts from
    // identical input.
    std::copy(va.begin(), va.end(), raw.a->data);
    std::copy(vb.begin(), vb.end(), raw.b->data);
    const auto oursRun = [&] {
        QString r = op == Op::Inverse ? invertMatrix(ops, ta) : multiplyMatrices(ops, ta, tb);
        benchmark::DoNotOptimize(r);
    };
    const auto rawRun = [&] {
        if (rawWithText) {
            // With text, the raw side parses on every pass, and it reads b only for the product.
            readPlain(pa, raw.a);
            if (op == Op::Product)
                readPlain(pb, raw.b);
        }
        raw.run(op);
        if (rawWithText) {
            std::string r = writePlain(raw.out);
            benchmark::DoNotOptimize(r);
        }
        benchmark::DoNotOptimize(raw.out->data);
    };
    // A refused operation would measure nothing but the refusal.
    if ((op == Op::Inverse ? invertMatrix(ops, ta) : multiplyMatrices(ops, ta, tb)).isEmpty()) {
        state.SkipWithError("the operation gave no result");
        return;
    }
    Clock::duration oursTotal{}, rawTotal{};
    bool oursFirst = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        oursFirst ? oursRun() : rawRun();
        const auto t1 = Clock::now();
        oursFirst ? rawRun() : oursRun();
        const auto t2 = Clock::now();
        // Each interval is credited to whichever side ran it this pass.
        const auto ours = oursFirst ? t1 - t0 : t2 - t1;
        const auto rawTime = oursFirst ? t2 - t1 : t1 - t0;
        oursTotal += ours;
        rawTotal += rawTime;
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        oursFirst = !oursFirst;
    }
    // Mean microseconds per pass: total seconds × 10^6 / iterations.
    const double us = 1e6 / double(state.iterations());
    state.counters["ours_us"] = std::chrono::duration<double>(oursTotal).count() * us;
    state.counters["raw_us"] = std::chrono::duration<double>(rawTotal).count() * us;
    state.counters["ours/raw"] = double(oursTotal.count()) / double(rawTotal.count());
}

void BM_InverseVsRawGsl(benchmark::State& s)
{
    againstRaw(s, Op::Inverse, false);
}
void BM_ProductVsRawGsl(benchmark::State& s)
{
    againstRaw(s, Op::Product, false);
}
void BM_InverseVsRawGslWithText(benchmark::State& s)
{
    againstRaw(s, Op::Inverse, true);
}
void BM_ProductVsRawGslWithText(benchmark::State& s)
{
    againstRaw(s, Op::Product, true);
}
// Manual time reports our side, as set by SetIterationTime in againstRaw.
BENCHMARK(BM_InverseVsRawGsl)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductVsRawGsl)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);
// 500 is the largest order the window inverts: the worst wait a user can cause.
BENCHMARK(BM_InverseVsRawGslWithText)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductVsRawGslWithText)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
