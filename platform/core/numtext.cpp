#include "core/numtext.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace yz {

std::string numberToText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == 0.0)
        return "0"; // also -0

    // snprintf follows LC_NUMERIC; formatting through a stream imbued with the classic locale
    // would not give %g's exact choice of form, so format with %g and repair the point if the
    // process locale uses another one.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s(buf);
    const char point = *std::localeconv()->decimal_point;
    if (point != '.') {
        for (char& c : s)
            if (c == point)
                c = '.';
    }
    // Drop the zero padding of the exponent: "1e-07" -> "1e-7".
    const auto e = s.find('e');
    if (e != std::string::npos) {
        std::size_t digits = e + 2; // after "e+" or "e-"
        std::size_t firstNonZero = digits;
        while (firstNonZero + 1 < s.size() && s[firstNonZero] == '0')
            ++firstNonZero;
        s.erase(digits, firstNonZero - digits);
    }
    return s;
}

QString numberToQText(double value)
{
    return QString::fromStdString(numberToText(value));
}

std::size_t numberPrefixLength(std::string_view t)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n'))
        ++i;
    std::size_t j = i;
    if (j < n && (t[j] == '+' || t[j] == '-'))
        ++j;
    std::size_t digits = 0;
    while (j < n && t[j] >= '0' && t[j] <= '9') {
        ++j;
        ++digits;
    }
    if (j < n && t[j] == '.') {
        ++j;
        while (j < n && t[j] >= '0' && t[j] <= '9') {
            ++j;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (j < n && (t[j] == 'e' || t[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (t[k] == '+' || t[k] == '-'))
            ++k;
        std::size_t expDigits = 0;
        while (k < n && t[k] >= '0' && t[k] <= '9') {
            ++k;
            ++expDigits;
        }
        if (expDigits > 0)
            j = k;
    }
    return j;
}

double textToNumber(std::string_view text)
{
    const std::size_t len = numberPrefixLength(text);
    if (len == 0)
        return 0.0;
    const std::string prefix(text.substr(0, len));
    // strtod follows LC_NUMERIC; the C locale keeps the point a ".". Out-of-range values come back
    // as an infinity or (near) zero of the right sign, which is what we want.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(prefix.c_str(), nullptr, cLocale);
}

double textToNumber(QStringView text)
{
    // Only ASCII can belong to a number; stop converting at the first character that is not.
    std::string ascii;
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            break;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    return textToNumber(std::string_view(ascii));
}

} // namespace yz
