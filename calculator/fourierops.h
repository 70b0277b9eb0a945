#pragma once
// The methods of FourierOps (the object itself lives with the other program-wide values in
// calcglobals.h) and the Fourier window's data outside the GUI: value lists made arrays and
// back, and the 2-D arrays that always carry their own dimensions.
#include "calculator/calcglobals.h"

#include <QString>
#include <QStringList>

namespace yz::calc {

// A 1-D array of the window is a DoubleArray of one column: rows = the number of values.
DoubleArray columnOf(std::vector<double> values);
// The numbers of the texts, first to last (a text that is no number gives 0).
DoubleArray columnOfTexts(const QStringList& texts);
// The texts of the first `count` values (fewer when the array is shorter).
QStringList textsOfColumn(const DoubleArray& column, qsizetype count);

// Each transforms the arrays in place; when the numeric library refuses, both arrays become
// empty, which is all a caller tests. n is the number of real values.
void fft(FourierOps& ops, DoubleArray& re, DoubleArray& im);
void inverseFft(FourierOps& ops, DoubleArray& re, DoubleArray& im);
void windowedFft(FourierOps& ops, DoubleArray& re, DoubleArray& im, int window);
void fft2d(FourierOps& ops, DoubleArray& re, DoubleArray& im, bool forward);
void powerSpectrumPeriodogram(FourierOps& ops, DoubleArray& re, DoubleArray& im, double interval);

// The largest side of a 2-D array the window creates, and the most elements it may hold (the
// transform's own limit): larger requests are refused like a side that is no power of two.
inline constexpr int kMaxFourier2DSide = 4096;
inline constexpr std::size_t kMaxFourier2DElements = std::size_t{1} << 22;

// A side the 2-D window accepts: a power of two from 2 up to kMaxFourier2DSide.
bool validFourier2DSide(double side);
// Whether rows x cols may be created (each side valid and the product within the limit).
bool validFourier2DShape(double rows, double cols);

// One of the two 2-D arrays with the program-wide counts that describe it. Every change of the
// array goes through here, so the counts cannot drift from the array.
class Fourier2DSlot {
public:
    Fourier2DSlot(DoubleArray& array, int& rows, int& cols) : array_(array), rows_(rows), cols_(cols) { }
    static Fourier2DSlot real();
    static Fourier2DSlot imaginary();

    const DoubleArray& array() const { return array_; }
    DoubleArray& arrayForTransform() { return array_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // A zero-filled rows x cols array; false (nothing changed) when it cannot be allocated.
    bool create(int rows, int cols);
    void clear();
    // Writes element [r][c] (0-based); false outside the array.
    bool set(int r, int c, double v);
    // After a transform: the counts follow what the array is now.
    void sync();

private:
    DoubleArray& array_;
    int& rows_;
    int& cols_;
};

} // namespace yz::calc
