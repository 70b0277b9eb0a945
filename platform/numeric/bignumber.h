#pragma once

// Exact decimal numbers of any length for the calculator.
//
// A BigNumber is an integer mantissa (GMP) with a count of decimal places:
// value = mantissa / 10^scale, scale >= 0. Sums, differences and products are
// exact; quotients are cut at a number of places the caller gives.
//
// Conventions (fixed here once; the calculator relies on them):
//
// Text in (fromText):
//   - accepted: optional "+" or "-", then digits with an optional "." and
//     further digits, or "." followed by digits: "12", "-0.5", "+.5", "3.",
//     "007". The empty text reads as 0.
//   - refused (the result is a failed number): anything else, e.g. "+", "-",
//     ".", "Error", "1e5", blanks anywhere, "inf", "nan", full-width digits,
//     an operator sign, a validity message. No exponent form is read, so a
//     short text can never ask for a gigantic number.
//   - a text longer than kMaxTextLength characters is refused.
//
// Text out (toText), the result text rules:
//   - digits only with a leading "-" for negative values; no "+", no
//     exponent, no blanks or group separators;
//   - no trailing zeros after the point and never a bare trailing point
//     ("2.50" -> "2.5", "3.0" -> "3");
//   - a fraction below 1 keeps its "0" before the point ("0.5", "-0.25");
//   - zero is "0", never "-0";
//   - a failed number writes "Error" (the calculator's display text for a
//     failure), and every operation with a failed operand fails again.
//
// Arithmetic:
//   - add, subtract, multiply: exact.
//   - integerDivide: the quotient truncated toward zero (also for fractions:
//     7.5 \ 2 = 3).
//   - modulo: a - b * trunc(a / b); the remainder takes the sign of the
//     dividend and works on fractions (7.5 mod 2 = 1.5, -7 mod 2 = -1).
//   - divide(b, places): the quotient truncated toward zero at `places`
//     digits after the point (2 / 3 at 5 places = 0.66666), then written by
//     the text rules above (10 / 2 at 5 places = "5"). places must be
//     0..kMaxPlaces.
//   - a zero divisor fails (divide, integerDivide, modulo).
//   - integerPart truncates toward zero (2.999 -> 2, -2.5 -> -2).
//   - power(k): whole exponents k >= 0 only; x^0 = 1, also 0^0 = 1. A result
//     of more than kMaxPowerDigits digits fails before anything is computed.
//   - any result of more than kMaxDigits digits (mantissa digits) fails.
//
// Trigonometry (sine, cosine, tangent, cotangent):
//   - the angle is in radians;
//   - the precision p counts digits after the point; the exact value is
//     rounded to the nearest multiple of 10^-p (ties cannot occur for a
//     nonzero argument), then written by the text rules (so sin(0) = "0"
//     at any p, and p = 0 gives a whole number);
//   - p must be 0..kMaxTrigPlaces, and the argument and the result may have
//     at most kMaxTrigIntDigits digits before the point, otherwise the
//     result fails (so cot 10^-20000 fails; the work stays bounded);
//   - cotangent at 0 fails. A decimal argument is never exactly a pole of
//     the tangent (pi/2 is irrational), so tangent yields a large finite
//     value near a pole; a non-finite result would fail.
//
// Conversions:
//   - fromValue(long long) is exact; fromValue(double) takes the shortest
//     decimal text that reads back as the same double (0.1 -> 0.1);
//     infinities and NaN fail.
//   - toInteger truncates toward zero and fails outside the range of
//     long long or for a failed number.
//   - digits in bases 2..36 use the table kDigitTable; see fromDigits and
//     toDigits.
//
// Every operation returns a new number and leaves its operands unchanged.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gmpxx.h>

namespace yz::numeric {

class BigNumber {
public:
    static constexpr std::size_t kMaxTextLength = 2'000'000;
    static constexpr std::size_t kMaxDigits = 4'000'000;
    static constexpr std::size_t kMaxPowerDigits = 100'000;
    static constexpr long kMaxPlaces = 1'000'000;
    static constexpr long kMaxTrigPlaces = 10'000;
    static constexpr std::size_t kMaxTrigIntDigits = 10'000;
    // Digit values of bases 2..36: the value of a digit is its position.
    static constexpr std::string_view kDigitTable = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // Zero.
    BigNumber() = default;

    static BigNumber fromText(std::string_view text);
    static BigNumber fromValue(long long value);
    static BigNumber fromValue(double value);
    // A number that has failed; toText gives "Error".
    static BigNumber failed();

    bool isValid() const { return valid_; }
    std::string toText() const;
    std::optional<long long> toInteger() const;

    // Three-way comparison; unordered when either number has failed.
    std::partial_ordering compare(const BigNumber& other) const;
    friend std::partial_ordering operator<=>(const BigNumber& a, const BigNumber& b) { return a.compare(b); }
    friend bool operator==(const BigNumber& a, const BigNumber& b)
    {
        return a.compare(b) == std::partial_ordering::equivalent;
    }

    BigNumber add(const BigNumber& b) const;
    BigNumber subtract(const BigNumber& b) const; // this - b
    BigNumber multiply(const BigNumber& b) const;
    BigNumber integerDivide(const BigNumber& b) const;
    BigNumber modulo(const BigNumber& b) const;
    BigNumber divide(const BigNumber& b, long places) const;
    BigNumber integerPart() const;
    BigNumber absolute() const;
    BigNumber copy() const { return *this; }
    // Whole exponent >= 0 given as a number; a fraction or a negative
    // exponent fails.
    BigNumber power(const BigNumber& exponent) const;

    BigNumber sine(long places) const;
    BigNumber cosine(long places) const;
    BigNumber tangent(long places) const;
    BigNumber cotangent(long places) const;

    bool isZero() const { return valid_ && mantissa_ == 0; }
    bool isNegative() const { return valid_ && mantissa_ < 0; }
    bool isWhole() const { return valid_ && scale_ == 0; }

    // --- base conversion primitives for the calculator (bases 2..36) ---

    // The digit text as the base conversion reads it: full-width forms
    // (U+FF01..U+FF5E) become their ASCII characters, the ideographic space
    // U+3000 a blank, and ASCII letters upper case. Everything else, invalid
    // UTF-8 included, is kept byte for byte.
    static std::string normaliseDigitText(std::string_view text);
    // Position (0-based) of the first character of `digits` that is not one
    // of the first `base` characters of kDigitTable, or npos when all are.
    // Only upper-case letters count as digits: callers normalise first.
    // A byte of a multi-byte character never matches.
    static std::size_t firstInvalidDigit(std::string_view digits, int base);
    // The value of a digit text in `base` (2..36). The empty text is 0.
    // Fails for a bad base, a character that is no digit of the base, or a
    // text longer than kMaxTextLength.
    static BigNumber fromDigits(std::string_view digits, int base);
    // Digits of a whole number >= 0 in `base` (2..36), upper-case letters,
    // no leading zeros, "0" for zero. Negative numbers, fractions, failed
    // numbers and bad bases give nullopt (such a value has no digit text in
    // the calculator's bases).
    std::optional<std::string> toDigits(int base) const;
    // The numeral a base is named by in the calculator's messages: Chinese
    // numerals in the amount-in-words style, ten keeping its leading "一"
    // (2 "二", 8 "八", 10 "一十", 16 "一十六", 36 "三十六"). Bases outside 1..99
    // give their decimal digits.
    static std::string baseNumeral(int base);

    // Raw parts, for callers that need them (benchmarks, tests).
    const mpz_class& mantissa() const { return mantissa_; }
    long scale() const { return scale_; }

private:
    BigNumber(mpz_class mantissa, long scale);
    void normalise();
    BigNumber trig(int which, long places) const;

    mpz_class mantissa_;
    long scale_ = 0;
    bool valid_ = true;
};

} // namespace yz::numeric
