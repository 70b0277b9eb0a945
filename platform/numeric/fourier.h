#pragma once

// Discrete Fourier transforms on FFTW.
//
// Conventions (x_j = re_j + i im_j, j, k = 0..n-1):
//   forward:  X_k = sum_j x_j e^(-2 pi i jk/n), not scaled;
//   inverse:  x_j = (1/n) sum_k X_k e^(+2 pi i jk/n), so inverse(forward(x))
//             gives x back;
//   any length n >= 1 (no power-of-two rule). The first n real values are
//   used; the imaginary array is read only up to its own size and counts as
//   0 beyond it, and extra imaginary values are ignored. On success both
//   arrays hold exactly n results.
//   windowed: both parts are multiplied by the window w_j, then the forward
//   transform runs, with no amplitude correction. Windows (period n,
//   t = (j - n/2) / (n/2)):
//     0 rectangular      1
//     1 Parzen           |t| <= 1/2: 1 - 6t^2 + 6|t|^3, else 2(1 - |t|)^3
//     2 Hanning          0.5 - 0.5 cos(2 pi j/n)
//     3 Welch            1 - t^2
//     4 Hamming          0.54 - 0.46 cos(2 pi j/n)
//     5 Exact Blackman   (7938 - 9240 cos(2 pi j/n) + 1430 cos(4 pi j/n)) / 18608
//   power spectrum (periodogram) with sample interval dt > 1e-7: X is the
//     forward transform of all re.size() values, M = floor(n/2) + 1,
//     P_0 = |X_0|^2 / n^2, P_k = (|X_k|^2 + |X_(n-k)|^2) / n^2 for
//     0 < k < n/2, P_(n/2) = |X_(n/2)|^2 / n^2 for even n; the frequencies
//     are f_k = k / (n dt). Afterwards re holds P and im holds f (M values
//     each), so sum P equals the mean of |x|^2.
//   2-D: re and im are R x C arrays of the same shape; forward
//     X[k1][k2] = sum x[j1][j2] e^(-2 pi i (j1 k1/R + j2 k2/C)), the inverse
//     has + in the exponent and is scaled by 1/(R C).
//
// Every operation returns false and leaves both arrays untouched on failure:
// n = 0 or n beyond the real array, more than kMaxFourierPoints values, a
// window type outside 0..5, an interval not above 1e-7, 2-D arrays that are
// empty, inconsistent or of different shapes, and any non-finite input.
// Results never carry a negative zero.
//
// The engine keeps FFTW plans for the sizes it has seen, so repeated
// transforms of one size do not plan again. It is meant for one thread at a
// time; separate engines may run in separate threads.

#include <cstddef>
#include <memory>
#include <vector>

#include "numeric/array2d.h"

namespace yz::numeric {

inline constexpr std::size_t kMaxFourierPoints = std::size_t{1} << 22;

class FourierEngine {
public:
    FourierEngine();
    ~FourierEngine();
    // A copy starts with no plans of its own.
    FourierEngine(const FourierEngine&);
    FourierEngine& operator=(const FourierEngine&);
    FourierEngine(FourierEngine&&) noexcept;
    FourierEngine& operator=(FourierEngine&&) noexcept;

    bool fourierTransform(std::vector<double>& re, std::vector<double>& im, std::size_t n);
    bool fourierInverseTransform(std::vector<double>& re, std::vector<double>& im, std::size_t n);
    bool fourierWindowedTransform(std::vector<double>& re, std::vector<double>& im, std::size_t n, int window);
    bool fourierTransform2d(Array2D& re, Array2D& im, bool forward);
    bool fourierPowerSpectrum(std::vector<double>& re, std::vector<double>& im, double interval);

private:
    struct Plans;
    std::unique_ptr<Plans> plans_;
};

} // namespace yz::numeric
