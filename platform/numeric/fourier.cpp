/*
 * Runs 1-D and 2-D discrete Fourier transforms through FFTW plans cached per engine. Each public
 * call checks sizes and finiteness, asks Plans::get for a plan keyed by rows, cols and sign,
 * copies the input (optionally windowed) into the plan's own input buffer, executes out of place,
 * and copies the output back with a scale. Plan creation and destruction take one process-wide
 * mutex while execution does not, so separate engines can transform at the same time.
 */
#include "numeric/fourier.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <new>

#include <fftw3.h>

namespace yz::numeric {

namespace {

// FFTW's planner is not thread-safe; execution of a plan is.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

struct Plan {
    std::size_t rows = 0, cols = 0; // rows = 0 for a 1-D plan of cols points
    int sign = 0;
    fftw_complex* buffer = nullptr; // input
    fftw_complex* output = nullptr; // out of place: faster than in place
    fftw_plan plan = nullptr;

    ~Plan()
    {
        // fftw_destroy_plan touches the shared planner state, so destruction takes the same lock
        // as creation.
        std::lock_guard lock(plannerMutex());
        if (plan)
            fftw_destroy_plan(plan);
        if (buffer)
            fftw_free(buffer);
        if (output)
            fftw_free(output);
    }
};

} // namespace

struct FourierEngine::Plans {
    // At most six plans are kept; a lookup does not reorder them, so adding a seventh evicts the
    // oldest one created, not the least recently used.
    static constexpr std::size_t kKept = 6;
    std::vector<std::unique_ptr<Plan>> kept;

    // A plan with its own buffers; nullptr when out of memory.
    Plan* get(std::size_t rows, std::size_t cols, int sign)
    {
        for (auto& p : kept)
            if (p->rows == rows && p->cols == cols && p->sign == sign)
                return p.get();
        auto p = std::make_unique<Plan>();
        p->rows = rows;
        p->cols = cols;
        p->sign = sign;
        // rows = 0 marks a 1-D plan, so the element count is cols; rows 0, cols 8 gives 8, rows 3,
        // cols 4 gives 12.
        const std::size_t count = (rows == 0 ? 1 : rows) * cols;
        {
            std::lock_guard lock(plannerMutex());
            p->buffer = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * count));
            p->output = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * count));
            // Returning here releases the lock before p is destroyed, because the lock was
            // declared later, so p's destructor can take the same mutex to free whichever buffer
            // was allocated.
            if (!p->buffer || !p->output)
                return nullptr;
            // FFTW_ESTIMATE plans by heuristics without trial transforms, so planning is quick and
            // does not overwrite the buffers; the int casts hold because callers limit the count
            // to kMaxFourierPoints.
            p->plan = rows == 0 ? fftw_plan_dft_1d(static_cast<int>(cols), p->buffer, p->output, sign, FFTW_ESTIMATE)
                                : fftw_plan_dft_2d(static_cast<int>(rows), static_cast<int>(cols), p->buffer, p->output,
                                    sign, FFTW_ESTIMATE);
        }
        if (!p->plan)
            return nullptr;
        if (kept.size() >= kKept)
            kept.erase(kept.begin());
        kept.push_back(std::move(p));
        return kept.back().get();
    }
};

FourierEngine::FourierEngine() : plans_(std::make_unique<Plans>())
{ }
FourierEngine::~FourierEngine() = default;
// A copy gets its own empty cache, so two engines never share a Plan or its buffers.
FourierEngine::FourierEngine(const FourierEngine&) : plans_(std::make_unique<Plans>())
{ }
FourierEngine& FourierEngine::operator=(const FourierEngine& other)
{
    if (this != &other)
        plans_ = std::make_unique<Plans>();
    return *this;
}
FourierEngine::FourierEngine(FourierEngine&&) noexcept = default;
FourierEngine& FourierEngine::operator=(FourierEngine&&) noexcept = default;

namespace {

// Only the first n entries are checked, stopping at the vector's end, so a short im is checked
// just as far as it reaches.
bool finitePrefix(const std::vector<double>& v, std::size_t n)
{
    for (std::size_t i = 0; i < n && i < v.size(); ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// t runs from -1 at j = 0 toward 1; with n = 4, t is -1, -0.5, 0, 0.5, so the windows peak at j =
// n/2 and are periodic with period n rather than symmetric about both ends.
double window(int type, std::size_t j, std::size_t n)
{
    constexpr double kPi = 3.14159265358979323846;
    const double jd = static_cast<double>(j), nd = static_cast<double>(n);
    const double half = nd / 2.0;
    const double t = (jd - half) / half;
    const double c1 = std::cos(2.0 * kPi * jd / nd);
    switch (type) {
    case 0: return 1.0;
    // Parzen: at |t| = 1/2 the inner form gives 1 - 1.5 + 0.75 = 0.25 and the tail gives 2(0.5)^3
    // = 0.25, so the two pieces meet.
    case 1: {
        const double a = std::fabs(t);
        if (a <= 0.5)
            return 1.0 - 6.0 * a * a + 6.0 * a * a * a;
        const double b = 1.0 - a;
        return 2.0 * b * b * b;
    }
    case 2: return 0.5 - 0.5 * c1;
    case 3: return 1.0 - t * t;
    case 4: return 0.54 - 0.46 * c1;
    // Exact Blackman: at j = 0 the numerator is 7938 - 9240 + 1430 = 128, so the window starts at
    // 128/18608 and not at 0.
    default: return (7938.0 - 9240.0 * c1 + 1430.0 * std::cos(4.0 * kPi * jd / nd)) / 18608.0;
    }
}

} // namespace

namespace {

bool validInput(const std::vector<double>& re, const std::vector<double>& im, std::size_t n)
{
    // n may not exceed re.size(), but im may be shorter, since execute1d pads it with zeros.
    return n >= 1 && n <= re.size() && n <= kMaxFourierPoints && finitePrefix(re, n) && finitePrefix(im, n);
}

// Loads the first n points (optionally windowed), runs the plan and leaves
// the result in the plan's output buffer.
void execute1d(Plan& plan, const std::vector<double>& re, const std::vector<double>& im, std::size_t n, int windowType)
{
    fftw_complex* b = plan.buffer;
    const std::size_t withImag = std::min(n, im.size());
    for (std::size_t j = 0; j < n; ++j) {
        b[j][0] = re[j];
        b[j][1] = j < withImag ? im[j] : 0.0;
    }
    if (windowType > 0) {
        for (std::size_t j = 0; j < n; ++j) {
            const double w = window(windowType, j, n);
            b[j][0] *= w;
            b[j][1] *= w;
        }
    }
    fftw_execute(plan.plan);
}

void store(const fftw_complex* b, std::size_t n, double scale, std::vector<double>& re, std::vector<double>& im)
{
    // Resizing to n drops any extra input values and lengthens a short im.
    re.resize(n);
    im.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        re[j] = b[j][0] * scale + 0.0;
        im[j] = b[j][1] * scale + 0.0;
    }
}

} // namespace

bool FourierEngine::fourierTransform(std::vector<double>& re, std::vector<double>& im, std::size_t n)
{
    return fourierWindowedTransform(re, im, n, 0);
}

bool FourierEngine::fourierWindowedTransform(
    std::vector<double>& re, std::vector<double>& im, std::size_t n, int windowType)
{
    if (windowType < 0 || windowType > 5 || !validInput(re, im, n))
        return false;
    try {
        Plan* plan = plans_->get(0, n, FFTW_FORWARD);
        if (!plan)
            return false;
        execute1d(*plan, re, im, n, windowType);
        store(plan->output, n, 1.0, re, im);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FourierEngine::fourierInverseTransform(std::vector<double>& re, std::vector<double>& im, std::size_t n)
{
    if (!validInput(re, im, n))
        return false;
    try {
        Plan* plan = plans_->get(0, n, FFTW_BACKWARD);
        if (!plan)
            return false;
        execute1d(*plan, re, im, n, 0);
        // FFTW's backward transform is unscaled, so the 1/n factor makes inverse(forward(x)) give
        // x back; n = 4 scales by 0.25.
        store(plan->output, n, 1.0 / static_cast<double>(n), re, im);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FourierEngine::fourierPowerSpectrum(std::vector<double>& re, std::vector<double>& im, double interval)
{
    const std::size_t n = re.size();
    if (!std::isfinite(interval) || !(interval > 1e-7) || !validInput(re, im, n))
        return false;
    try {
        Plan* plan = plans_->get(0, n, FFTW_FORWARD);
        if (!plan)
            return false;
        execute1d(*plan, re, im, n, 0);
        const fftw_complex* b = plan->output;
        const auto power = [b](std::size_t k) { return b[k][0] * b[k][0] + b[k][1] * b[k][1]; };
        // m = n/2 + 1 bins: n = 8 gives 5 (k = 0..4), n = 7 gives 4 (k = 0..3).
        const std::size_t m = n / 2 + 1;
        const double n2 = static_cast<double>(n) * static_cast<double>(n);
        std::vector<double> p(m), f(m);
        for (std::size_t k = 0; k < m; ++k) {
            double v = power(k);
            // The mirror bin n - k is folded into bin k. k = 0 has no partner, and for even n, k =
            // n/2 is its own partner, so neither is doubled. With n = 8, k = 1 adds bin 7 and k =
            // 4 adds nothing.
            if (k > 0 && 2 * k != n)
                v += power(n - k); // 0 < k < n/2
            p[k] = v / n2 + 0.0;
            // With n = 8 and interval 0.5, f_1 = 1 / 4 = 0.25 and f_4 = 1.
            f[k] = static_cast<double>(k) / (static_cast<double>(n) * interval) + 0.0;
        }
        // Squaring can overflow finite input to infinity, so the outputs are checked before re and
        // im are replaced.
        if (!finitePrefix(p, m) || !finitePrefix(f, m))
            return false;
        re = std::move(p);
        im = std::move(f);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FourierEngine::fourierTransform2d(Array2D& re, Array2D& im, bool forward)
{
    if (re.empty() || !re.consistent() || !im.consistent() || re.rows != im.rows || re.cols != im.cols
        || re.values.size() > kMaxFourierPoints)
        return false;
    if (!finitePrefix(re.values, re.values.size()) || !finitePrefix(im.values, im.values.size()))
        return false;
    try {
        Plan* plan = plans_->get(re.rows, re.cols, forward ? FFTW_FORWARD : FFTW_BACKWARD);
        if (!plan)
            return false;
        const std::size_t count = re.values.size();
        fftw_complex* b = plan->buffer;
        for (std::size_t j = 0; j < count; ++j) {
            b[j][0] = re.values[j];
            b[j][1] = im.values[j];
        }
        fftw_execute(plan->plan);
        b = plan->output;
        // Only the backward transform is scaled, by 1/(R C); a 2 x 3 array scales by 1/6.
        const double scale = forward ? 1.0 : 1.0 / static_cast<double>(count);
        for (std::size_t j = 0; j < count; ++j) {
            re.values[j] = b[j][0] * scale + 0.0;
            im.values[j] = b[j][1] * scale + 0.0;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace yz::numeric
