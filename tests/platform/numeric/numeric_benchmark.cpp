// Side-by-side timings: the library's operations against the same work done
// directly on GMP, MPFR and FFTW, which is the floor we measure against.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fftw3.h>
#include <gmp.h>
#include <mpfr.h>

#include "numeric/bignumber.h"
#include "numeric/fourier.h"

using yz::numeric::BigNumber;
using yz::numeric::FourierEngine;

namespace {

std::string randomDigits(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string s(n, '0');
    for (char& c : s)
        c = static_cast<char>('0' + digit(gen));
    s[0] = '7'; // exactly n significant digits
    return s;
}

// --- multiply -------------------------------------------------------------------

void BM_BigNumberMultiply(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const BigNumber a = BigNumber::fromText(randomDigits(n, 1));
    const BigNumber b = BigNumber::fromText(randomDigits(n, 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.multiply(b));
}

void BM_RawMpzMultiply(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    mpz_t a, b, p;
    mpz_init_set_str(a, randomDigits(n, 1).c_str(), 10);
    mpz_init_set_str(b, randomDigits(n, 2).c_str(), 10);
    mpz_init(p);
    for (auto _ : state) {
        // A fresh result each time, as the library makes a new number.
        mpz_t r;
        mpz_init(r);
        mpz_mul(r, a, b);
        benchmark::DoNotOptimize(r->_mp_d);
        mpz_clear(r);
    }
    mpz_clears(a, b, p, nullptr);
}

// A fractional multiply: the scales add, the trailing-zero check runs.
void BM_BigNumberMultiplyFractions(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string x = randomDigits(n, 1), y = randomDigits(n, 2);
    x.insert(n / 2, 1, '.');
    y.insert(n / 3, 1, '.');
    x.back() = '3';
    y.back() = '7';
    const BigNumber a = BigNumber::fromText(x), b = BigNumber::fromText(y);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.multiply(b));
}

// --- divide (n-digit by n-digit, n places after the point) -----------------------

void BM_BigNumberDivide(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const BigNumber a = BigNumber::fromText(randomDigits(n, 3));
    const BigNumber b = BigNumber::fromText(randomDigits(n, 4));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.divide(b, static_cast<long>(n)));
}

void BM_RawMpzDivide(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    mpz_t a, b, scale;
    mpz_init_set_str(a, randomDigits(n, 3).c_str(), 10);
    mpz_init_set_str(b, randomDigits(n, 4).c_str(), 10);
    mpz_init(scale);
    mpz_ui_pow_ui(scale, 10, n); // precomputed: the raw side gets the power for free
    for (auto _ : state) {
        mpz_t num, q;
        mpz_inits(num, q, nullptr);
        mpz_mul(num, a, scale);
        mpz_tdiv_q(q, num, b);
        benchmark::DoNotOptimize(q->_mp_d);
        mpz_clears(num, q, nullptr);
    }
    mpz_clears(a, b, scale, nullptr);
}

void BM_RawMpfDivide(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto bits = static_cast<mp_bitcnt_t>(std::ceil(static_cast<double>(n) * std::log2(10.0)) + 64);
    mpf_t a, b;
    mpf_init2(a, bits);
    mpf_init2(b, bits);
    mpf_set_str(a, randomDigits(n, 3).c_str(), 10);
    mpf_set_str(b, randomDigits(n, 4).c_str(), 10);
    for (auto _ : state) {
        mpf_t q;
        mpf_init2(q, bits);
        mpf_div(q, a, b);
        benchmark::DoNotOptimize(q->_mp_d);
        mpf_clear(q);
    }
    mpf_clears(a, b, nullptr);
}

// --- to text (the 2n-digit product) ----------------------------------------------

void BM_BigNumberToText(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const BigNumber p = BigNumber::fromText(randomDigits(n, 1)).multiply(BigNumber::fromText(randomDigits(n, 2)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.toText());
}

void BM_RawMpzToText(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    mpz_t a, b, p;
    mpz_init_set_str(a, randomDigits(n, 1).c_str(), 10);
    mpz_init_set_str(b, randomDigits(n, 2).c_str(), 10);
    mpz_init(p);
    mpz_mul(p, a, b);
    for (auto _ : state) {
        char* s = mpz_get_str(nullptr, 10, p);
        benchmark::DoNotOptimize(s);
        void (*freeFn)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &freeFn);
        freeFn(s, std::strlen(s) + 1);
    }
    mpz_clears(a, b, p, nullptr);
}

// --- sine -----------------------------------------------------------------------

void BM_BigNumberSine(benchmark::State& state)
{
    const long places = static_cast<long>(state.range(0));
    const BigNumber x = BigNumber::fromText("1.2345");
    for (auto _ : state)
        benchmark::DoNotOptimize(x.sine(places));
}

void BM_RawMpfrSine(benchmark::State& state)
{
    const auto places = static_cast<double>(state.range(0));
    const auto bits = static_cast<mpfr_prec_t>(std::ceil(places * std::log2(10.0)) + 8);
    mpfr_t x, y;
    mpfr_init2(x, bits);
    mpfr_init2(y, bits);
    mpfr_set_str(x, "1.2345", 10, MPFR_RNDN);
    for (auto _ : state) {
        mpfr_sin(y, x, MPFR_RNDN);
        benchmark::DoNotOptimize(y->_mpfr_d);
    }
    mpfr_clears(x, y, nullptr);
}

// --- FFT of 2^16 points -----------------------------------------------------------

constexpr std::size_t kFftPoints = std::size_t{1} << 16;

void BM_FourierEngineFft(benchmark::State& state)
{
    FourierEngine engine;
    std::vector<double> re0(kFftPoints), im0(kFftPoints);
    for (std::size_t j = 0; j < kFftPoints; ++j) {
        re0[j] = std::sin(0.001 * double(j));
        im0[j] = std::cos(0.003 * double(j));
    }
    std::vector<double> re = re0, im = im0;
    for (auto _ : state) {
        state.PauseTiming();
        re = re0;
        im = im0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine.fourierTransform(re, im, kFftPoints));
    }
}

void BM_RawFftw(benchmark::State& state)
{
    auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * kFftPoints));
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * kFftPoints));
    const fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(kFftPoints), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    for (std::size_t j = 0; j < kFftPoints; ++j) {
        in[j][0] = std::sin(0.001 * double(j));
        in[j][1] = std::cos(0.003 * double(j));
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[0][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

} // namespace

BENCHMARK(BM_BigNumberMultiply)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RawMpzMultiply)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BigNumberMultiplyFractions)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BigNumberDivide)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RawMpzDivide)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RawMpfDivide)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BigNumberToText)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RawMpzToText)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BigNumberSine)->Arg(50)->Arg(1000);
BENCHMARK(BM_RawMpfrSine)->Arg(50)->Arg(1000);
BENCHMARK(BM_FourierEngineFft);
BENCHMARK(BM_RawFftw);

BENCHMARK_MAIN();
