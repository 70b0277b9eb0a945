// Fourier transforms, checked against hand-worked transforms and a direct
// O(n^2) sum.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "numeric/fourier.h"

using namespace yz::numeric;
using Vec = std::vector<double>;

namespace {

// A quiet NaN builds invalid samples and an invalid sampling interval.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Direct sum X_k = sum_j x_j e^(sign 2 pi i jk/n).
std::vector<std::complex<double>> directDft(const Vec& re, const Vec& im, int sign)
{
    const std::size_t n = re.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j) {
            // j*k is reduced modulo n before scaling, so the angle stays within one turn and the
            // reference keeps its accuracy for the larger products.
            const double angle = sign * 2 * std::numbers::pi * double(j * k % n) / double(n);
            // An imaginary array shorter than re counts its missing values as 0, so a short im can
            // be passed as the engine receives it.
            const std::complex<double> x(re[j], j < im.size() ? im[j] : 0.0);
            out[k] += x * std::polar(1.0, angle);
        }
    return out;
}

// Equal element by element, NaN matching NaN.
bool same(const Vec& a, const Vec& b)
{
    // NaN is unequal to itself, so vector == would call an untouched array holding NaN changed.
    // same treats two NaNs as equal instead.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

// The tolerance is absolute, not relative, which suits values of order 1 to 10.
void expectNear(const Vec& got, const Vec& want, double tol = 1e-12)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "index " << i;
}

TEST(Fourier, HandWorkedTransforms)
{
    // The forward transform uses e^(-2 pi i jk/n) with no scaling. An impulse therefore gives all
    // ones, and four ones put 4 in bin 0. The exponential with the positive sign puts all its
    // weight in bin 1.
    FourierEngine engine;
    struct Case {
        const char* name;
        Vec re, im, wantRe, wantIm;
    } cases[] = {
        {"impulse", {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"constant", {1, 1, 1, 1}, {0, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}},
        {"alternating", {1, -1, 1, -1}, {0, 0, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 0}},
        {"one sample", {2.5}, {-1}, {2.5}, {-1}},
        {"e^(2 pi i j/4)", {1, 0, -1, 0}, {0, 1, 0, -1}, {0, 4, 0, 0}, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = c.re.size();
        ASSERT_TRUE(engine.fourierTransform(c.re, c.im, n));
        expectNear(c.re, c.wantRe);
        expectNear(c.im, c.wantIm);
        // No real output may be negative zero. For example, the alternating input's zero bins must
        // come out as +0.
        for (double v : c.re)
            EXPECT_FALSE(v == 0.0 && std::signbit(v));
    }
}

TEST(Fourier, AnyLengthMatchesTheDirectSumAndInverts)
{
    // The lengths include primes, powers of two and mixed sizes. The inverse is scaled by 1/n,
    // since it must return the original samples within 1e-12.
    FourierEngine engine;
    // Lengths cycle twice through more sizes than the engine keeps plans for.
    const std::size_t lengths[] = {1, 2, 3, 5, 7, 8, 12, 16, 3, 12, 5, 1, 7, 2, 16, 8};
    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        Vec re(n), im(n);
        for (std::size_t j = 0; j < n; ++j) {
            re[j] = std::sin(1.0 + 0.7 * double(j)) * 3;
            im[j] = std::cos(0.3 * double(j * j)) - 0.5;
        }
        const auto want = directDft(re, im, -1);
        Vec fr = re, fi = im;
        ASSERT_TRUE(engine.fourierTransform(fr, fi, n));
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(fr[k], want[k].real(), 1e-12);
            EXPECT_NEAR(fi[k], want[k].imag(), 1e-12);
        }
        ASSERT_TRUE(engine.fourierInverseTransform(fr, fi, n));
        expectNear(fr, re);
        expectNear(fi, im);
    }
}

TEST(Fourier, ImaginaryArrayOfAnotherLength)
{
    FourierEngine engine;
    Vec re{1, 2, 3}, im{1}; // shorter: the missing values count as 0
    const auto want = directDft({1, 2, 3}, {1, 0, 0}, -1);
    ASSERT_TRUE(engine.fourierTransform(re, im, 3));
    // A short imaginary array is grown to n values, filled with 0.
    ASSERT_EQ(im.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(re[k], want[k].real(), 1e-12);
        EXPECT_NEAR(im[k], want[k].imag(), 1e-12);
    }
    // After the call, im2 holds exactly n values, so the extra 9s are dropped rather than left
    // behind.
    Vec re2{1, 1}, im2{0, 0, 9, 9}; // longer: the extra values are ignored
    ASSERT_TRUE(engine.fourierTransform(re2, im2, 2));
    expectNear(re2, {2, 0});
    expectNear(im2, {0, 0});
}

TEST(Fourier, WindowsMultiplyTheSamples)
{
    // The inverse of a windowed transform of ones gives the window back.
    const double blackmanEnd = 128.0 / 18608, blackmanQuarter = 6508.0 / 18608;
    // With ones in re and twos in im, a windowed transform followed by the inverse gives the
    // window itself in re and twice the window in im. Each row is the 4-point window for the type
    // equal to its index, so type 0 is rectangular and type 5 is Blackman.
    const Vec windows[] = {
        {1, 1, 1, 1}, // rectangular
        {0, 0.25, 1, 0.25}, // Parzen
        {0, 0.5, 1, 0.5}, // Hanning
        {0, 0.75, 1, 0.75}, // Welch
        {0.08, 0.54, 1, 0.54}, // Hamming
        {blackmanEnd, blackmanQuarter, 1, blackmanQuarter}, // exact Blackman
    };
    FourierEngine engine;
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        Vec re{1, 1, 1, 1}, im{2, 2, 2, 2};
        ASSERT_TRUE(engine.fourierWindowedTransform(re, im, 4, type));
        ASSERT_TRUE(engine.fourierInverseTransform(re, im, 4));
        expectNear(re, windows[type]);
        Vec twice = windows[type];
        for (double& v : twice)
            v *= 2;
        expectNear(im, twice);
    }
}

TEST(Fourier, PowerSpectrum)
{
    // The spectrum replaces re, and the frequencies k/(n dt) replace im, so dt 0.5 gives 0, 0.5
    // and 1. Both arrays shrink to n/2 + 1 values for even n and (n + 1)/2 for odd n. An empty im
    // counts as zeros. The bins are scaled by 1/n^2, so they sum to the mean of |x|^2.
    FourierEngine engine;
    // x = 1 0 -1 0: X = 0 2 0 2, so P = 0, (4 + 4)/16, 0 at f = 0, 1/(4 dt), 2/(4 dt).
    Vec re{1, 0, -1, 0}, im;
    ASSERT_TRUE(engine.fourierPowerSpectrum(re, im, 0.5));
    expectNear(re, {0, 0.5, 0});
    expectNear(im, {0, 0.5, 1});
    // Odd length: x = 1 1 1, X = 3 0 0, M = 2; sum P equals the mean of |x|^2.
    Vec re3{1, 1, 1}, im3{0, 0, 0};
    ASSERT_TRUE(engine.fourierPowerSpectrum(re3, im3, 2));
    expectNear(re3, {1, 0});
    expectNear(im3, {0, 1.0 / 6});
    Vec re5{3, -1, 4, 1, -5}, im5{0.5, 0, 0, 0, 2};
    // The squares of the five real and five imaginary samples add to 56.25, so the mean is 11.25.
    const double meanSquare = (9 + 0.25 + 1 + 16 + 1 + 25 + 4) / 5.0;
    ASSERT_TRUE(engine.fourierPowerSpectrum(re5, im5, 1));
    double sum = 0;
    for (double p : re5)
        sum += p;
    EXPECT_NEAR(sum, meanSquare, 1e-12);
}

TEST(Fourier, TwoDimensions)
{
    FourierEngine engine;
    // Array2D stores rows x cols values in row-major order, read by at(row, col). The flag true
    // selects the forward transform. So 1 2 / 3 4 gives 10 -2 / -4 0, where -2 = 1 - 2 + 3 - 4,
    // and false brings it back.
    Array2D re(2, 2), im(2, 2);
    re.values = {1, 2, 3, 4};
    ASSERT_TRUE(engine.fourierTransform2d(re, im, true));
    expectNear(re.values, {10, -2, -4, 0});
    expectNear(im.values, {0, 0, 0, 0});
    ASSERT_TRUE(engine.fourierTransform2d(re, im, false));
    expectNear(re.values, {1, 2, 3, 4});

    // 4 x 8 against the direct double sum.
    const std::size_t rows = 4, cols = 8;
    Array2D r(rows, cols), i(rows, cols);
    for (std::size_t k = 0; k < rows * cols; ++k) {
        r.values[k] = std::sin(0.37 * double(k));
        i.values[k] = std::cos(1.1 * double(k)) * 0.5;
    }
    const Array2D r0 = r, i0 = i;
    ASSERT_TRUE(engine.fourierTransform2d(r, i, true));
    // The reference is the direct double sum with kernel e^(-2 pi i (j1 k1/rows + j2 k2/cols)),
    // checked at every output point.
    for (std::size_t k1 = 0; k1 < rows; ++k1)
        for (std::size_t k2 = 0; k2 < cols; ++k2) {
            std::complex<double> sum;
            for (std::size_t j1 = 0; j1 < rows; ++j1)
                for (std::size_t j2 = 0; j2 < cols; ++j2)
                    sum += std::complex<double>(r0.at(j1, j2), i0.at(j1, j2))
                        * std::polar(1.0, -2 * std::numbers::pi * (double(j1 * k1) / rows + double(j2 * k2) / cols));
            EXPECT_NEAR(r.at(k1, k2), sum.real(), 1e-12);
            EXPECT_NEAR(i.at(k1, k2), sum.imag(), 1e-12);
        }
    ASSERT_TRUE(engine.fourierTransform2d(r, i, false));
    expectNear(r.values, r0.values);
    expectNear(i.values, i0.values);
}

TEST(Fourier, BadInputFailsAndLeavesTheArrays)
{
    FourierEngine engine;
    const Vec re0{1, 2, 3}, im0{4, 5, 6};
    struct Case {
        const char* name;
        Vec re, im;
        std::size_t n;
        int window;
    } cases[] = {
        {"no values", {}, {}, 0, 0},
        {"n of 0", re0, im0, 0, 0},
        {"n past the real values", re0, im0, 4, 0},
        {"NaN", {1, kNaN}, {}, 2, 0},
        {"infinite imaginary", {1, 2}, {INFINITY, 0}, 2, 0},
        {"window 6", re0, im0, 3, 6},
        {"window -1", re0, im0, 3, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These copies are taken before the calls, so every failing call can be shown to leave
        // both arrays untouched.
        const Vec re = c.re, im = c.im;
        EXPECT_FALSE(engine.fourierWindowedTransform(c.re, c.im, c.n, c.window));
        // Windowed calls are tried for every row. The plain transforms run only where the window
        // is valid, since they take no window.
        if (c.window == 0) {
            EXPECT_FALSE(engine.fourierTransform(c.re, c.im, c.n));
            EXPECT_FALSE(engine.fourierInverseTransform(c.re, c.im, c.n));
        }
        EXPECT_TRUE(same(c.re, re));
        EXPECT_TRUE(same(c.im, im));
    }
    // The power spectrum needs a usable sampling interval: zero, negatives, NaN, infinity and 1e-7
    // are all refused.
    for (double interval : {0.0, 1e-7, -1.0, kNaN, double(INFINITY)}) {
        Vec re = re0, im = im0;
        EXPECT_FALSE(engine.fourierPowerSpectrum(re, im, interval)) << interval;
        EXPECT_EQ(re, re0);
    }
    Vec none, noneIm;
    EXPECT_FALSE(engine.fourierPowerSpectrum(none, noneIm, 1));

    // empty is default-constructed and counts as never created. broken declares a 2 x 2 shape but
    // holds 3 values, so its shape and storage disagree.
    Array2D a(4, 4, 1.0), b(8, 8, 1.0), empty;
    EXPECT_FALSE(engine.fourierTransform2d(a, b, true)); // different shapes
    EXPECT_FALSE(engine.fourierTransform2d(a, empty, true)); // one never created
    EXPECT_FALSE(engine.fourierTransform2d(empty, empty, false));
    EXPECT_EQ(a, Array2D(4, 4, 1.0));
    Array2D broken(2, 2, 1.0), fine(2, 2);
    broken.values.resize(3);
    EXPECT_FALSE(engine.fourierTransform2d(broken, fine, true));
    // A shape whose element count overflows is inconsistent, not huge.
    Array2D overflowing, alsoOverflowing;
    // Where size_t has 64 bits, 2^33 * 2^31 = 2^64 wraps to 0. That would match the empty values
    // vector if the product were trusted, so consistent must catch the overflow.
    overflowing.rows = alsoOverflowing.rows = std::size_t{1} << 33;
    overflowing.cols = alsoOverflowing.cols = std::size_t{1} << 31;
    EXPECT_FALSE(overflowing.consistent());
    EXPECT_FALSE(engine.fourierTransform2d(overflowing, alsoOverflowing, true));
}

TEST(Fourier, CopiedEnginesWorkOnTheirOwn)
{
    // a has already transformed a length of 2. The copy-constructed b, the copy-assigned c and the
    // move-constructed engine must each give the same result on their own.
    FourierEngine a;
    Vec re{1, 2}, im{0, 0};
    ASSERT_TRUE(a.fourierTransform(re, im, 2));
    FourierEngine b = a;
    FourierEngine c;
    c = b;
    Vec re2{1, 2}, im2{0, 0};
    ASSERT_TRUE(c.fourierTransform(re2, im2, 2));
    EXPECT_EQ(re2, re);
    FourierEngine moved = std::move(b);
    Vec re3{1, 2}, im3{0, 0};
    ASSERT_TRUE(moved.fourierTransform(re3, im3, 2));
    EXPECT_EQ(re3, re);
}

} // namespace
