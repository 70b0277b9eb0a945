#pragma once
// MatrixOps: the matrix window's calculations between MatrixText and arrays of doubles.
//
// MatrixText, the text form of a matrix: one line per row, rows separated by CR LF with none
// after the last; values separated by "," with none after the last of a row. Written form:
// every value is the shared number text of the double, left-aligned and filled with blanks to
// the length of the longest value text of the whole matrix (the last value of a row too).
// Read form: the rows are the lines (empty lines at the end are dropped, a lone LF or CR also
// breaks a line); the columns are the values of the LAST line; a value that is no number, and
// a value missing from a shorter line, reads as 0; empty pieces ("1,,2", "1,2,") are values.
//
// Results go through the numeric library as they come: a failed or unfit operation gives the
// empty array, written as "". A text of more than kMaxMatrixTextElements values reads as no
// matrix at all, so a pasted giant neither runs for long nor floods the result box.
#include "calculator/calcglobals.h"

#include <QString>
#include <QStringView>

namespace yz::calc {

inline constexpr std::size_t kMaxMatrixTextElements = 250'000;

// Each takes the program's MatrixOps object first, as every calculation of the window runs
// through it; the object itself holds nothing.
QString multiplyMatrices(const MatrixOps&, QStringView a, QStringView b);
QString addMatrices(const MatrixOps&, QStringView a, QStringView b);
QString invertMatrix(const MatrixOps&, QStringView a);
QString transposeMatrix(const MatrixOps&, QStringView a);
QString scaleMatrix(const MatrixOps&, const DoubleArray& m, double factor);
// Fills `out` from the text; a text without values leaves `out` as it was, one past the size
// bound makes it empty.
void parseMatrixText(const MatrixOps&, DoubleArray& out, QStringView text);
QString formatMatrixText(const MatrixOps&, const DoubleArray& m);

// The boxes of the window hold "\n" line breaks; MatrixText holds CR LF.
QString matrixTextFromWidget(const QString& widgetText);
QString matrixTextToWidget(const QString& matrixText);

} // namespace yz::calc
