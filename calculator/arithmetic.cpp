/*
 * Turns calculator texts into BigNumber values and back. Each operation reads its operands through
 * number(), gives nothing as soon as one of them is no number, applies one BigNumber method
 * through binary() or unary(), and gives nothing when that result is not valid. Settings that act
 * as counts go through settingAsCount before they reach a method. Beside these sit the text
 * helpers the key routines use: cutting decimal places, full-width and letter-case normalisation,
 * base conversion with a digit check, and removing whole characters from either end.
 */
#include "calculator/arithmetic.h"

#include "core/numtext.h"
#include "numeric/bignumber.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace yz::calc {

using yz::numeric::BigNumber;

namespace {

// Only ASCII can be part of a number, and any other character is refused by the number's
// reader whichever byte it turns into, so the one-byte form reads the same as UTF-8 would.
BigNumber number(const QString& t)
{
    // The view handed to fromText points into this byte array, so the array is held in a named
    // local that lives until the call returns.
    const QByteArray bytes = t.toLatin1();
    return BigNumber::fromText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

MaybeText textOf(const BigNumber& n)
{
    // An invalid result becomes an empty optional, which callers treat as a failure rather than as
    // text.
    if (!n.isValid())
        return std::nullopt;
    const std::string text = n.toText(); // ASCII only
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// True when every character already is a digit of `base` as the digit table writes it: such a
// text is its own normalised form and passes the digit check, so neither has to run. This is
// what "=" meets on every operand, base 10 to base 10 included.
bool isPlainDigitText(QStringView text, int base)
{
    // Example for base 16: digits is 10 and letters is 6, so '0'..'9' and 'A'..'F' pass. For base
    // 8, digits is 8 and letters is 0, so every letter fails.
    const char16_t digits = char16_t(std::min(base, 10));
    const char16_t letters = char16_t(std::max(base - 10, 0));
    const auto notDigit = [=](char16_t c) {
        // The subtraction wraps in char16_t, so a character below '0' or 'A' gives a large value
        // and falls outside that range. A character is bad only when it fails both ranges: in base
        // 16, 'a' gives 49 and 32, both out of range.
        return unsigned(char16_t(c - u'0') >= digits) & unsigned(char16_t(c - u'A') >= letters);
    };
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    // Blocks of a fixed length without an early exit: the compiler tests a block at once.
    constexpr int kBlock = 16;
    // bad is only tested between blocks, so the rest of a block is still checked after a bad
    // character; the answer does not change.
    unsigned bad = 0;
    for (; end - c >= kBlock && bad == 0; c += kBlock)
        for (int k = 0; k < kBlock; ++k)
            bad |= notDigit(c[k]);
    for (; c != end && bad == 0; ++c)
        bad |= notDigit(*c);
    // An empty text passes, since bad stays 0.
    return bad == 0;
}

template <class Op> MaybeText binary(const QString& left, const QString& right, Op op)
{
    // Both operands are read before either is checked.
    const BigNumber a = number(left);
    const BigNumber b = number(right);
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    return textOf(op(a, b));
}

template <class Op> MaybeText unary(const QString& t, Op op)
{
    const BigNumber a = number(t);
    if (!a.isValid())
        return std::nullopt;
    return textOf(op(a));
}

// Upper bound that settingAsCount keeps every count within.
constexpr int kMaxSettingCount = 50;

} // namespace

int settingAsCount(const QString& setting)
{
    // Examples: "7.9" gives 7, "80" gives 50, and "-3" or "0" gives 0.
    const double v = yz::textToNumber(QStringView(setting));
    if (!(v > 0)) // also NaN
        return 0;
    if (v >= kMaxSettingCount)
        return kMaxSettingCount;
    return static_cast<int>(v); // truncated toward zero
}

MaybeText bigAdd(const QString& l, const QString& r)
{
    return binary(l, r, [](const BigNumber& a, const BigNumber& b) { return a.add(b); });
}

MaybeText bigSubtract(const QString& l, const QString& r)
{
    return binary(l, r, [](const BigNumber& a, const BigNumber& b) { return a.subtract(b); });
}

MaybeText bigMultiply(const QString& l, const QString& r)
{
    return binary(l, r, [](const BigNumber& a, const BigNumber& b) { return a.multiply(b); });
}

MaybeText bigIntegerDivide(const QString& l, const QString& r)
{
    return binary(l, r, [](const BigNumber& a, const BigNumber& b) { return a.integerDivide(b); });
}

MaybeText bigModulo(const QString& l, const QString& r)
{
    return binary(l, r, [](const BigNumber& a, const BigNumber& b) { return a.modulo(b); });
}

MaybeText bigDivide(const QString& l, const QString& r, const QString& decimalPlaces)
{
    // The setting is turned into a count before any operand is read, so a setting that is no
    // number divides with 0 places.
    const long places = settingAsCount(decimalPlaces);
    return binary(l, r, [places](const BigNumber& a, const BigNumber& b) { return a.divide(b, places); });
}

MaybeText bigPower(const QString& l, const QString& r)
{
    return binary(l, r, [](const BigNumber& a, const BigNumber& b) { return a.power(b); });
}

MaybeText bigSquare(const QString& t)
{
    return unary(t, [](const BigNumber& a) { return a.multiply(a); });
}

MaybeText bigCube(const QString& t)
{
    return unary(t, [](const BigNumber& a) { return a.copy().multiply(a).multiply(a); });
}

MaybeText bigAbs(const QString& t)
{
    return unary(t, [](const BigNumber& a) { return a.absolute(); });
}

MaybeText bigIntegerPart(const QString& t)
{
    return unary(t, [](const BigNumber& a) { return a.integerPart(); });
}

MaybeText bigSine(const QString& t, const QString& precision)
{
    // As with division, a precision setting that is no number gives a count of 0.
    const long p = settingAsCount(precision);
    return unary(t, [p](const BigNumber& a) { return a.sine(p); });
}

MaybeText bigCosine(const QString& t, const QString& precision)
{
    const long p = settingAsCount(precision);
    return unary(t, [p](const BigNumber& a) { return a.cosine(p); });
}

MaybeText bigTangent(const QString& t, const QString& precision)
{
    const long p = settingAsCount(precision);
    return unary(t, [p](const BigNumber& a) { return a.tangent(p); });
}

MaybeText bigCotangent(const QString& t, const QString& precision)
{
    const long p = settingAsCount(precision);
    return unary(t, [p](const BigNumber& a) { return a.cotangent(p); });
}

QString cutToDecimalPlaces(const QString& t, const QString& decimalPlaces)
{
    // Example with setting "2": in "3.14159" the point is at index 1 with 5 digits after it, so
    // the first 4 characters, "3.14", are kept. With "0" the result is "3.".
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0)
        return t;
    const qsizetype after = t.size() - point - 1;
    const qsizetype keep = settingAsCount(decimalPlaces);
    if (after > keep)
        return t.left(point + 1 + keep);
    return t;
}

QString toHalfWidth(const QString& t)
{
    QString out = t;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Full-width forms sit 0xFEE0 above their ASCII forms: U+FF11 becomes U+0031, the digit 1.
        // U+3000, the ideographic space, becomes a plain space.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return out;
}

QString toUpperAscii(const QString& t)
{
    QString out = t;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Lower-case ASCII letters sit 32 above upper-case: 'a' (97) becomes 'A' (65).
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
    }
    return out;
}

QString convertBase(QString& text, int fromBase, int toBase)
{
    // A bad base returns here, before text is touched.
    if (fromBase < 2 || fromBase > 36 || toBase < 2 || toBase > 36)
        return QStringLiteral("参数错误-进制只能在2-36之间");
    // Only a text that fails the quick digit check is normalised and then checked character by
    // character; a text that passes keeps its form.
    if (!isPlainDigitText(text, fromBase)) {
        text = toUpperAscii(toHalfWidth(text));
        // The first fromBase characters of the digit table are the digits allowed in fromBase.
        const QString table =
            QString::fromLatin1(BigNumber::kDigitTable.data(), qsizetype(BigNumber::kDigitTable.size())).left(fromBase);
        for (const QChar c : text) {
            if (!table.contains(c))
                return QStringLiteral("参数错误-") + text + QStringLiteral("不是一个有效的")
                    + QString::fromStdString(BigNumber::baseNumeral(fromBase)) + QStringLiteral("进制数！");
        }
    }
    // With equal bases the normalised text is returned without going through BigNumber.
    if (fromBase == toBase)
        return text;
    const BigNumber value = BigNumber::fromDigits(text.toStdString(), fromBase);
    const std::optional<std::string> digits = value.toDigits(toBase);
    if (!digits) // only a text too long to hold
        return QStringLiteral("Error");
    return QString::fromStdString(*digits);
}

QString dropFirstChar(const QString& t)
{
    if (t.isEmpty())
        return t;
    // A surrogate pair counts as one character, so both of its code units are removed; a lone
    // surrogate is removed on its own.
    const qsizetype n = (t.size() >= 2 && t[0].isHighSurrogate() && t[1].isLowSurrogate()) ? 2 : 1;
    return t.mid(n);
}

QString dropLastChar(const QString& t)
{
    if (t.isEmpty())
        return t;
    const qsizetype s = t.size();
    // The same rule applies at the end: a trailing low surrogate preceded by a high surrogate
    // takes both units with it.
    const qsizetype n = (s >= 2 && t[s - 1].isLowSurrogate() && t[s - 2].isHighSurrogate()) ? 2 : 1;
    return t.left(s - n);
}

QString prependMinus(const QString& t)
{
    return QStringLiteral("-") + t;
}

} // namespace yz::calc
