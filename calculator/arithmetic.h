#pragma once
// The calculator's arithmetic on decimal texts: every operation reads its operands as long
// decimal numbers, computes exactly (or to the places it is given) and writes the result back
// as a decimal text. A failure (a text that is no number, a zero divisor, a result too large)
// gives no text at all, so the caller decides what the window shows.
#include <QString>
#include <optional>

namespace yz::calc {

using MaybeText = std::optional<QString>;

// A setting used as a count (digits after the point, trigonometric precision): the whole part
// of its number, kept within 0..50 so a hand-edited file cannot ask for endless work.
int settingAsCount(const QString& setting);

MaybeText bigAdd(const QString& left, const QString& right);
MaybeText bigSubtract(const QString& left, const QString& right);
MaybeText bigMultiply(const QString& left, const QString& right);
MaybeText bigIntegerDivide(const QString& left, const QString& right);
MaybeText bigModulo(const QString& left, const QString& right);
MaybeText bigDivide(const QString& left, const QString& right, const QString& decimalPlaces);
// Whole exponents from 0 up; x^0 is 1.
MaybeText bigPower(const QString& left, const QString& right);

MaybeText bigSquare(const QString& t);
MaybeText bigCube(const QString& t);
MaybeText bigAbs(const QString& t);
MaybeText bigIntegerPart(const QString& t);
// Angles in radians; the precision setting gives the digits after the point.
MaybeText bigSine(const QString& t, const QString& precision);
MaybeText bigCosine(const QString& t, const QString& precision);
MaybeText bigTangent(const QString& t, const QString& precision);
MaybeText bigCotangent(const QString& t, const QString& precision);

// Keeps at most `decimalPlaces` digits after the first point (cut, never rounded); with 0 the
// point itself stays. Texts without a point come back unchanged.
QString cutToDecimalPlaces(const QString& t, const QString& decimalPlaces);

// Full-width forms (U+FF01..U+FF5E, U+3000) to their ASCII forms.
QString toHalfWidth(const QString& t);
// ASCII letters only; every other character stays as it is.
QString toUpperAscii(const QString& t);

// The digits of the whole number `text` (base `fromBase`) in base `toBase`. `text` is replaced
// by its normalised form (half-width, upper case) whenever both bases are valid. A bad base or a
// character that is no digit of `fromBase` gives a result text beginning "参数错误-".
QString convertBase(QString& text, int fromBase, int toBase);

// Without the first / last character (a whole character, never half of one).
QString dropFirstChar(const QString& t);
QString dropLastChar(const QString& t);
QString prependMinus(const QString& t);

} // namespace yz::calc
