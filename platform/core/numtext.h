#pragma once
// The one place where numbers become texts and texts become numbers. Both programs show and
// read numbers only through these two functions, so a value always looks the same everywhere.
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace yz {

// At most 15 significant digits in the shortest form that shows them: no trailing zeros, no bare
// point, "." as the point whatever the locale. Exponent form only where printf's "%.15g" would use
// one (exponent below -4 or from 15 up), written without padding: "1e-7", "1.5e+20".
// -0 shows as "0"; infinities and NaN as "inf", "-inf", "nan".
std::string numberToText(double value);
QString numberToQText(double value);

// Leading blanks (space, tab, CR, LF) are skipped, then the longest prefix that forms a number is
// read: optional sign, digits with at most one point (at least one digit), then an optional
// exponent ("e" or "E", optional sign, at least one digit). Anything after it is ignored; a text
// with no such prefix is 0. Words like "inf" or "nan" and hexadecimal are not numbers here.
// A value too large for a double reads as an infinity of its sign.
double textToNumber(std::string_view text);
double textToNumber(QStringView text);

// The length of the number prefix that textToNumber would read (blanks included); 0 when none.
std::size_t numberPrefixLength(std::string_view text);

} // namespace yz
