/*
 * Converts the Fourier window's value lists into one-column DoubleArrays and back, runs the 1-D
 * and 2-D transforms through a per-thread FourierEngine, and guards the program-wide 2-D arrays.
 * Each 1-D wrapper moves the arrays' storage into plain vectors, lets the engine work on them in
 * place, then rebuilds columns, or empties both arrays when the engine returns false.
 * Fourier2DSlot binds one global array to its global row and column counts by reference. Its
 * create, clear and sync rewrite those counts from the array, so the counts follow every change
 * made through the slot.
 */
#include "calculator/fourierops.h"

#include "core/numtext.h"
#include "numeric/fourier.h"

#include <cmath>
#include <new>

namespace yz::calc {

namespace {

// The engine only caches transform plans, which do not depend on the data: one per thread
// serves every FourierOps object, so the object keeps its plain member cell.
yz::numeric::FourierEngine& engine(FourierOps&)
{
    // thread_local gives each thread one engine, built on its first call here; the FourierOps
    // argument is never read.
    thread_local yz::numeric::FourierEngine e;
    return e;
}

// The library works on plain vectors; the window's arrays are one-column DoubleArrays.
template <class Op> void runOneDim(DoubleArray& re, DoubleArray& im, Op op)
{
    // Both arrays are reassigned below on either outcome, so their old rows and cols are never
    // reused after the move.
    std::vector<double> r = std::move(re.values);
    std::vector<double> i = std::move(im.values);
    const bool ok = op(r, i);
    // On success each vector becomes a fresh column of its own length; an empty result vector
    // still gives a default, empty array through columnOf.
    re = ok ? columnOf(std::move(r)) : DoubleArray();
    im = ok ? columnOf(std::move(i)) : DoubleArray();
}

} // namespace

DoubleArray columnOf(std::vector<double> values)
{
    DoubleArray a;
    // An empty vector gives a default DoubleArray rather than a 0 x 1 one.
    if (values.empty())
        return a;
    a.rows = values.size();
    a.cols = 1;
    a.values = std::move(values);
    return a;
}

DoubleArray columnOfTexts(const QStringList& texts)
{
    std::vector<double> v;
    v.reserve(std::size_t(texts.size()));
    for (const QString& t : texts)
        v.push_back(yz::textToNumber(QStringView(t)));
    return columnOf(std::move(v));
}

QStringList textsOfColumn(const DoubleArray& column, qsizetype count)
{
    QStringList out;
    // A count past the array's end is clipped: count 5 on a 3-value column gives 3 texts, and a
    // count of 0 or less gives none.
    const qsizetype n = std::min(count, qsizetype(column.values.size()));
    out.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        out << yz::numberToQText(column.values[std::size_t(k)]);
    return out;
}

void fft(FourierOps& ops, DoubleArray& re, DoubleArray& im)
{
    // The length handed to the engine is that of the real values.
    runOneDim(re, im,
        [&](std::vector<double>& r, std::vector<double>& i) { return engine(ops).fourierTransform(r, i, r.size()); });
}

void inverseFft(FourierOps& ops, DoubleArray& re, DoubleArray& im)
{
    runOneDim(re, im, [&](std::vector<double>& r, std::vector<double>& i) {
        return engine(ops).fourierInverseTransform(r, i, r.size());
    });
}

void windowedFft(FourierOps& ops, DoubleArray& re, DoubleArray& im, int window)
{
    runOneDim(re, im, [&](std::vector<double>& r, std::vector<double>& i) {
        return engine(ops).fourierWindowedTransform(r, i, r.size(), window);
    });
}

void powerSpectrumPeriodogram(FourierOps& ops, DoubleArray& re, DoubleArray& im, double interval)
{
    runOneDim(re, im, [&](std::vector<double>& r, std::vector<double>& i) {
        return engine(ops).fourierPowerSpectrum(r, i, interval);
    });
}

void fft2d(FourierOps& ops, DoubleArray& re, DoubleArray& im, bool forward)
{
    // The 2-D engine works on the DoubleArrays directly; only failure is handled here, and the
    // caller's Fourier2DSlot::sync must then bring the counts to 0.
    if (!engine(ops).fourierTransform2d(re, im, forward)) {
        re = DoubleArray();
        im = DoubleArray();
    }
}

bool validFourier2DSide(double side)
{
    // The negated test also rejects NaN. The int cast truncates, and s & (s - 1) is zero only for
    // a power of two: 64 & 63 = 0 passes, while 96 & 95 = 64 fails.
    if (!(side >= 2 && side <= kMaxFourier2DSide))
        return false;
    const int s = int(side);
    return (s & (s - 1)) == 0;
}

bool validFourier2DShape(double rows, double cols)
{
    // Two valid sides can reach 2^24 elements, so the product test matters: 4096 x 2048 = 2^23 is
    // refused, 2048 x 2048 = 2^22 passes. The casts run only after both side checks, so they see
    // whole values in range.
    return validFourier2DSide(rows) && validFourier2DSide(cols)
        && std::size_t(rows) * std::size_t(cols) <= kMaxFourier2DElements;
}

Fourier2DSlot Fourier2DSlot::real()
{
    CalculatorGlobals& g = globals();
    return Fourier2DSlot(g.gFourier2DReal, g.gFourier2DRealRows, g.gFourier2DRealCols);
}

Fourier2DSlot Fourier2DSlot::imaginary()
{
    CalculatorGlobals& g = globals();
    return Fourier2DSlot(g.gFourier2DImag, g.gFourier2DImagRows, g.gFourier2DImagCols);
}

bool Fourier2DSlot::create(int rows, int cols)
{
    if (rows <= 0 || cols <= 0)
        return false;
    try {
        // Building into a temporary means a failed allocation leaves the old array and its counts
        // as they were.
        DoubleArray fresh(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
        array_ = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The counts are rewritten only after the new array is in place.
    sync();
    return true;
}

void Fourier2DSlot::clear()
{
    array_ = DoubleArray();
    sync();
}

bool Fourier2DSlot::set(int r, int c, double v)
{
    // Rows and cols come from the array itself, not the global counts, and consistent() is checked
    // as well before at() indexes the values.
    if (r < 0 || c < 0 || std::size_t(r) >= array_.rows || std::size_t(c) >= array_.cols || !array_.consistent())
        return false;
    array_.at(std::size_t(r), std::size_t(c)) = v;
    return true;
}

void Fourier2DSlot::sync()
{
    // An empty or inconsistent array is replaced by a default one, so the counts become 0 x 0 and
    // never describe data that is not there.
    if (array_.empty() || !array_.consistent())
        array_ = DoubleArray();
    rows_ = int(array_.rows);
    cols_ = int(array_.cols);
}

} // namespace yz::calc
