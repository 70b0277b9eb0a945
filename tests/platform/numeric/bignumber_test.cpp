/*
 * Tests BigNumber through its public interface only: text parsing and canonical printing,
 * arithmetic, comparison, powers, conversions to and from double and long long, rounded
 * trigonometry, and digits in bases 2 to 36. Most tests walk a table of Case rows under
 * SCOPED_TRACE, so a failing row names its input. Failure is a value, not an exception: an invalid
 * number prints as "Error", it carries through each operation tried, and optional-returning
 * conversions come back empty. The size constants kMaxTextLength, kMaxPlaces, kMaxTrigPlaces and
 * kMaxTrigIntDigits are probed at or one past their bound.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "numeric/bignumber.h"

using yz::numeric::BigNumber;

namespace {

// Parses an operand the table assumes is well formed. It uses EXPECT rather than ASSERT because
// gtest's ASSERT macros can only sit in functions returning void. A bad row is therefore reported
// with its text while the test goes on.
BigNumber num(const std::string& text)
{
    BigNumber n = BigNumber::fromText(text);
    EXPECT_TRUE(n.isValid()) << "operand " << text;
    return n;
}

// The canonical form drops a leading plus, leading integer zeros and trailing fraction zeros, and
// drops the point once no fraction is left. A missing integer part gains a 0. Any zero, including
// "-0", "+0.000" and the empty string, prints as 0. For example "-0.0100" loses its two trailing
// zeros but keeps its sign, giving "-0.01".
TEST(BigNumberText, AcceptedFormsAreWrittenCanonically)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "0"},
        {"0", "0"},
        {"-0", "0"},
        {"+0.000", "0"},
        {"007", "7"},
        {"2.50", "2.5"},
        {"3.", "3"},
        {"3.0", "3"},
        {".5", "0.5"},
        {"-.25", "-0.25"},
        {"+12", "12"},
        {"-0.0100", "-0.01"},
        {"100", "100"},
        {"1000.000", "1000"},
        {"-123456789012345678901234567890.123456789", "-123456789012345678901234567890.123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const BigNumber n = BigNumber::fromText(c.in);
        ASSERT_TRUE(n.isValid());
        EXPECT_EQ(n.toText(), c.out);
    }
}

// Only plain decimal text is accepted. Exponents, surrounding whitespace, commas, a second point,
// repeated signs, words, hex prefixes, full-width digits and lone operators all fail. Each failure
// prints "Error".
TEST(BigNumberText, TextThatIsNoNumberFails)
{
    const char* cases[] = {"+", "-", ".", "-.", "Error", "1e5", "1E5", " 1", "1 ", "1,5", "1..2", "1.2.3", "--1", "+-1",
        "inf", "nan", "0x10", "１２", "参数错误-", "*", "/", "1e999999999"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const BigNumber n = BigNumber::fromText(c);
        EXPECT_FALSE(n.isValid());
        EXPECT_EQ(n.toText(), "Error");
    }
}

TEST(BigNumberText, OverlongTextFailsWithoutBeingRead)
{
    // One character past kMaxTextLength is refused, while exactly kMaxTextLength digits still
    // parse, so the bound is inclusive.
    const std::string digits(BigNumber::kMaxTextLength + 1, '7');
    EXPECT_FALSE(BigNumber::fromText(digits).isValid());
    EXPECT_TRUE(BigNumber::fromText(digits.substr(1)).isValid());
}

// Expected values from exact rational arithmetic (Python fractions):
// a, b, a+b, a-b, a*b, a\b (truncated), a mod b (sign of a), a/b at 7 places (truncated).
TEST(BigNumberArithmetic, MatchesExactFractions)
{
    // Integer division truncates toward zero and the remainder takes the dividend's sign. So -7
    // and 2 give -3 and -1, while 7 and -2 give -3 and 1. Likewise -7.25 by 0.5 gives -14 and
    // -0.25, because -14 * 0.5 + -0.25 = -7.25.
    struct Case {
        const char *a, *b, *sum, *difference, *product, *quotient, *remainder, *divided;
    } cases[] = {
        {"12", "3", "15", "9", "36", "4", "0", "4"},
        {"7.5", "2", "9.5", "5.5", "15", "3", "1.5", "3.75"},
        {"-7", "2", "-5", "-9", "-14", "-3", "-1", "-3.5"},
        {"7", "-2", "5", "9", "-14", "-3", "1", "-3.5"},
        {"-7.25", "0.5", "-6.75", "-7.75", "-3.625", "-14", "-0.25", "-14.5"},
        {"0.1", "0.2", "0.3", "-0.1", "0.02", "0", "0.1", "0.5"},
        {"1", "3", "4", "-2", "3", "0", "1", "0.3333333"},
        {"2", "3", "5", "-1", "6", "0", "2", "0.6666666"},
        {"10", "4", "14", "6", "40", "2", "2", "2.5"},
        {"123456789012345678901234567890.5", "-0.000000001", "123456789012345678901234567890.499999999",
            "123456789012345678901234567890.500000001", "-123456789012345678901.2345678905",
            "-123456789012345678901234567890500000000", "0", "-123456789012345678901234567890500000000"},
        {"-0.0005", "7", "6.9995", "-7.0005", "-0.0035", "0", "-0.0005", "-0.0000714"},
        {"2", "1.23456789", "3.23456789", "0.76543211", "2.46913578", "1", "0.76543211", "1.62"},
        {"99999999999999999999", "1", "100000000000000000000", "99999999999999999998", "99999999999999999999",
            "99999999999999999999", "0", "99999999999999999999"},
        {"0", "5", "5", "-5", "0", "0", "0", "0"},
        {"5", "-5", "0", "10", "-25", "-1", "0", "-1"},
        {"1234567890123456789012345678901234567890", "987654321.123456789",
            "1234567890123456789012345678902222222211.123456789", "1234567890123456789012345678900246913568.876543211",
            "1219326311400701108641975320864197532086297820577.50190521", "1249999988578125001867382799138",
            "347708376.590552118", "1249999988578125001867382799138.3520547"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " , " + c.b);
        const BigNumber a = num(c.a), b = num(c.b);
        EXPECT_EQ(a.add(b).toText(), c.sum);
        EXPECT_EQ(a.subtract(b).toText(), c.difference);
        EXPECT_EQ(a.multiply(b).toText(), c.product);
        EXPECT_EQ(a.integerDivide(b).toText(), c.quotient);
        EXPECT_EQ(a.modulo(b).toText(), c.remainder);
        // The second argument of divide is the number of fraction places to keep. The result is
        // truncated, not rounded, so 2/3 at 7 places gives 0.6666666, not 0.6666667.
        EXPECT_EQ(a.divide(b, 7).toText(), c.divided);
        // Operands stay as they were.
        EXPECT_EQ(a.toText(), BigNumber::fromText(c.a).toText());
        EXPECT_EQ(b.toText(), BigNumber::fromText(c.b).toText());
    }
}

TEST(BigNumberArithmetic, DivisionTruncatesAtThePlacesGiven)
{
    // Truncation is toward zero, and trailing zeros are then dropped as in canonical text. So 10/2
    // at 5 places prints 5. -1/1000 at 2 places truncates to -0.00, which prints as 0 with no
    // sign.
    struct Case {
        const char *a, *b;
        long places;
        const char* out;
    } cases[] = {
        {"10", "3", 5, "3.33333"},
        {"2", "3", 5, "0.66666"},
        {"-2", "3", 5, "-0.66666"},
        {"10", "2", 5, "5"},
        {"1", "8", 2, "0.12"},
        {"1", "8", 0, "0"},
        {"7", "2", 0, "3"},
        {"1", "7", 30, "0.142857142857142857142857142857"},
        {"0.001", "1000", 5, "0"},
        {"-1", "1000", 2, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        EXPECT_EQ(num(c.a).divide(num(c.b), c.places).toText(), c.out);
    }
    // A divisor far longer than the dividend.
    EXPECT_EQ(num("5").divide(num("1" + std::string(5000, '0')), 3).toText(), "0");
}

TEST(BigNumberArithmetic, FailuresAreResultsAndPropagate)
{
    // bad is parsed from the text "Error" and is invalid. So the printed form of a failure never
    // reads back as a number.
    const BigNumber zero = num("0"), five = num("5"), bad = BigNumber::fromText("Error");
    // Division by zero in any spelling (0 or 0.000), negative places and places beyond kMaxPlaces
    // give an invalid result instead of throwing.
    EXPECT_FALSE(five.divide(zero, 5).isValid());
    EXPECT_FALSE(five.integerDivide(zero).isValid());
    EXPECT_FALSE(five.modulo(num("0.000")).isValid());
    EXPECT_FALSE(five.divide(num("2"), -1).isValid());
    EXPECT_FALSE(five.divide(num("2"), BigNumber::kMaxPlaces + 1).isValid());
    // The braced list builds an initializer_list of BigNumber, so every result gets the same
    // checks. It mixes an invalid left operand, an invalid right operand and unary calls,
    // including power and sine with bad input.
    for (const BigNumber& r : {five.add(bad), bad.subtract(five), five.multiply(bad), bad.integerPart(), bad.absolute(),
             bad.copy(), five.power(bad), bad.sine(3), five.divide(bad, 2)}) {
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(r.toText(), "Error");
    }
    EXPECT_FALSE(bad.toInteger().has_value());
}

TEST(BigNumberArithmetic, IntegerPartAbsoluteCompare)
{
    // integerPart truncates toward zero: -2.5 gives -2 and -0.5 gives 0 with no sign. absolute
    // keeps every fraction digit.
    struct Case {
        const char *in, *whole, *abs;
    } cases[] = {{"2.999", "2", "2.999"}, {"-2.5", "-2", "2.5"}, {"-0.5", "0", "0.5"}, {"7", "7", "7"},
        {"0.0001", "0", "0.0001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(num(c.in).integerPart().toText(), c.whole);
        EXPECT_EQ(num(c.in).absolute().toText(), c.abs);
    }
    // compare returns a std::partial_ordering, which the loop folds to -1, 0 or 1. Scale does not
    // matter (1.10 equals 1.1), and -0 equals 0.
    struct Order {
        const char *a, *b;
        int sign;
    } orders[] = {{"2", "1", 1}, {"1", "2", -1}, {"1.10", "1.1", 0}, {"-3", "-2.5", -1}, {"0.001", "-5", 1},
        {"36", "35", 1}, {"-0", "0", 0}, {"100000000000000000000", "99999999999999999999.9", 1}};
    for (const auto& o : orders) {
        SCOPED_TRACE(std::string(o.a) + " <=> " + o.b);
        const auto c = num(o.a).compare(num(o.b));
        EXPECT_EQ(c > 0 ? 1 : c < 0 ? -1 : 0, o.sign);
    }
    // An invalid operand gives unordered instead of being placed on either side.
    EXPECT_EQ(num("1").compare(BigNumber::failed()), std::partial_ordering::unordered);
    // Numbers too far apart to align within the digit limit still compare.
    const BigNumber tiny = num("0." + std::string(BigNumber::kMaxTextLength - 10, '0') + "1");
    const BigNumber huge = num("1" + std::string(BigNumber::kMaxTextLength - 10, '0'));
    EXPECT_TRUE(tiny < huge);
    EXPECT_TRUE(huge.multiply(num("-1")) < tiny);
}

TEST(BigNumberArithmetic, SizeLimitStopsRunawayProducts)
{
    // big is 10^1999999. Its square, 10^3999998, has 3,999,999 digits and is allowed. The cube
    // would have 5,999,998 digits and comes back invalid.
    const BigNumber big = num("1" + std::string(1'999'999, '0')); // 2,000,000 digits
    const BigNumber square = big.multiply(big);
    ASSERT_TRUE(square.isValid());
    EXPECT_FALSE(square.multiply(big).isValid());
}

TEST(BigNumberPower, WholeExponentsAndSizeBound)
{
    // Only whole, non-negative exponents are accepted, and they may be longer than any machine
    // integer. Bases 0, 1 and -1 with 20-digit exponents still give 0, 1, and 1 or -1 by the
    // exponent's parity. 0^0 is taken as 1.
    struct Case {
        const char *base, *exponent, *out;
    } cases[] = {
        {"2", "10", "1024"},
        {"2", "1", "2"},
        {"0.5", "3", "0.125"},
        {"-2", "3", "-8"},
        {"-2", "4", "16"},
        {"7", "0", "1"},
        {"0", "0", "1"},
        {"0", "12345678901234567890", "0"},
        {"1", "12345678901234567890", "1"},
        {"-1", "12345678901234567891", "-1"},
        {"-1", "12345678901234567890", "1"},
        {"1.1", "2", "1.21"},
        {"2", "100", "1267650600228229401496703205376"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + "^" + c.exponent);
        EXPECT_EQ(num(c.base).power(num(c.exponent)).toText(), c.out);
    }
    // 10^99999 is a 1 followed by 99999 zeros, 100000 characters, and passes. 10^100002 and
    // 0.1^100001 (100001 fraction digits) fail, as does 2^99999999999999. Fractional and negative
    // exponents fail regardless of size.
    EXPECT_EQ(num("10").power(num("99999")).toText().size(), 100000u);
    EXPECT_FALSE(num("10").power(num("100002")).isValid());
    EXPECT_FALSE(num("0.1").power(num("100001")).isValid());
    EXPECT_FALSE(num("2").power(num("99999999999999")).isValid());
    EXPECT_FALSE(num("2").power(num("2.5")).isValid());
    EXPECT_FALSE(num("2").power(num("-1")).isValid());
}

TEST(BigNumberConversions, FromValueToInteger)
{
    // The results are short decimal forms, not the exact binary expansion of each double, so 0.1
    // gives "0.1". Negative zero prints as 0.
    struct Case {
        double in;
        const char* out;
    } cases[] = {{0.1, "0.1"}, {-2.5e-7, "-0.00000025"}, {1e22, "10000000000000000000000"}, {-0.0, "0"},
        {123.456, "123.456"}, {36.0, "36"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(BigNumber::fromValue(c.in).toText(), c.out);
    }
    // NaN and infinity have no decimal form and give an invalid number.
    EXPECT_FALSE(BigNumber::fromValue(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(BigNumber::fromValue(std::numeric_limits<double>::infinity()).isValid());
    // The long long overload covers the minimum, whose magnitude no long long can hold.
    EXPECT_EQ(BigNumber::fromValue(std::numeric_limits<long long>::min()).toText(), "-9223372036854775808");
    EXPECT_EQ(BigNumber::fromValue(35LL).toText(), "35");

    // toInteger truncates toward zero. It returns an empty optional once the whole part leaves the
    // long long range, as 2^63 does one above the maximum.
    EXPECT_EQ(num("2.999").toInteger(), 2);
    EXPECT_EQ(num("-2.5").toInteger(), -2);
    EXPECT_EQ(num("9223372036854775807").toInteger(), std::numeric_limits<long long>::max());
    EXPECT_FALSE(num("9223372036854775808").toInteger().has_value());
}

// Reference digits: mpmath at 1200 digits, rounded to the nearest at p places.
TEST(BigNumberTrig, CorrectlyRoundedToThePlacesGiven)
{
    // Unlike divide, trigonometry rounds to nearest, and trailing zeros are then dropped. cos 1 at
    // 3 places is 0.540 and prints 0.54. sin 3.14159 is about 0.0000027, so at 0 places it prints
    // 0.
    struct Case {
        const char *fn, *x;
        long places;
        const char* out;
    } cases[] = {
        {"sin", "1", 5, "0.84147"},
        {"sin", "1", 4, "0.8415"}, // rounded, not truncated
        {"sin", "1", 10, "0.8414709848"},
        {"cos", "1", 3, "0.54"},
        {"tan", "1", 2, "1.56"},
        {"cot", "1", 4, "0.6421"},
        {"sin", "-2.5", 6, "-0.598472"},
        {"cos", "-2.5", 3, "-0.801"},
        {"sin", "100000000000000000000", 30, "-0.645251285265780844205811711313"},
        {"tan", "1.5707963267948966", 5, "51998506188720270.66019"},
        {"sin", "0", 7, "0"},
        {"cos", "0", 7, "1"},
        {"sin", "3.14159", 0, "0"},
        {"cos", "3.14159", 0, "-1"},
        {"sin", "0.5", 50, "0.4794255386042030002732879352155713880818033679406"},
        {"cot", "-0.001", 8, "-999.99966667"},
        {"tan", "-1.25", 12, "-3.009569673863"},
        // Near a pole the result has more digits than the argument.
        {"tan", "1.5707963267948966192313216916397514420985846996875529", 20,
            "95351860940479624454237472316426160574754458699643842.56510772702413981189"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fn) + "(" + c.x + ")");
        const BigNumber x = num(c.x);
        const std::string fn = c.fn;
        // Any name other than sin, cos or tan falls through to cotangent.
        const BigNumber r = fn == "sin" ? x.sine(c.places)
            : fn == "cos"               ? x.cosine(c.places)
            : fn == "tan"               ? x.tangent(c.places)
                                        : x.cotangent(c.places);
        EXPECT_EQ(r.toText(), c.out);
    }
    // The 1000-place reference for sin 1 is spread over several string literals, which are joined
    // before the digit-by-digit comparison.
    const char* sin1[] = {
#include "sin1_1000.inc"
    };
    std::string expected;
    for (const char* part : sin1)
        expected += part;
    EXPECT_EQ(num("1").sine(1000).toText(), expected);
}

TEST(BigNumberTrig, PolesAndBoundsFail)
{
    // cotangent fails at any zero, including "-0.000". Places below zero or above kMaxTrigPlaces
    // fail, as does an argument one integer digit longer than kMaxTrigIntDigits.
    EXPECT_FALSE(num("0").cotangent(5).isValid());
    EXPECT_FALSE(num("-0.000").cotangent(5).isValid());
    EXPECT_FALSE(num("1").sine(-1).isValid());
    EXPECT_FALSE(num("1").sine(BigNumber::kMaxTrigPlaces + 1).isValid());
    EXPECT_FALSE(num("1" + std::string(BigNumber::kMaxTrigIntDigits + 1, '0')).cosine(3).isValid());
    // A tiny argument gives a huge but finite cotangent.
    const BigNumber r = num("0." + std::string(99, '0') + "1").cotangent(2);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.toText(), "1" + std::string(100, '0'));
    // Results are bounded like arguments: 10^9999 passes, 10^10010 fails.
    EXPECT_EQ(num("0." + std::string(9998, '0') + "1").cotangent(2).toText(), "1" + std::string(9999, '0'));
    EXPECT_FALSE(num("0." + std::string(10009, '0') + "1").cotangent(2).isValid());
    // An argument of exactly the largest accepted length.
    EXPECT_TRUE(num(std::string(BigNumber::kMaxTrigIntDigits, '9')).sine(10).isValid());
}

TEST(BigNumberBase, DigitsBetweenBases)
{
    // fromDigits reads digits 0-9 then A-Z, and toDigits writes them back in upper case. Leading
    // zeros are dropped, and an empty digit string reads as 0.
    struct Case {
        const char* digits;
        int from, to;
        const char* out;
    } cases[] = {
        {"FF", 16, 10, "255"},
        {"255", 10, 16, "FF"},
        {"255", 10, 2, "11111111"},
        {"777", 8, 10, "511"},
        {"0", 10, 2, "0"},
        {"007", 10, 2, "111"},
        {"", 16, 10, "0"},
        {"Z", 36, 10, "35"},
        {"35", 10, 36, "Z"},
        {"10", 36, 2, "100100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const BigNumber v = BigNumber::fromDigits(c.digits, c.from);
        ASSERT_TRUE(v.isValid());
        EXPECT_EQ(v.toDigits(c.to), c.out);
    }
    // A 40-digit decimal is beyond any machine integer, so the base 2 round trip checks the
    // arbitrary-length path.
    const std::string forty = "1234567890123456789012345678901234567890";
    const auto binary = num(forty).toDigits(2);
    ASSERT_TRUE(binary.has_value());
    EXPECT_EQ(BigNumber::fromDigits(*binary, 2).toDigits(10), forty);
}

TEST(BigNumberBase, RefusedDigitsAndBases)
{
    // firstInvalidDigit returns the index of the first byte that is not a digit of the base, or
    // npos if there is none. Lower-case letters, signs, points and each byte of a multi-byte
    // character are refused.
    EXPECT_EQ(BigNumber::firstInvalidDigit("12", 2), 1u);
    EXPECT_EQ(BigNumber::firstInvalidDigit("1G", 16), 1u);
    EXPECT_EQ(BigNumber::firstInvalidDigit("ff", 16), 0u); // callers upper-case first
    EXPECT_EQ(BigNumber::firstInvalidDigit("-5", 10), 0u);
    EXPECT_EQ(BigNumber::firstInvalidDigit("3.5", 10), 1u);
    EXPECT_EQ(BigNumber::firstInvalidDigit("１", 10), 0u); // a byte of a wide character
    EXPECT_EQ(BigNumber::firstInvalidDigit("", 10), std::string_view::npos);
    EXPECT_EQ(BigNumber::firstInvalidDigit("09AZ", 36), std::string_view::npos);
    // fromDigits and toDigits accept only bases 2 to 36. They also refuse any bad digit, including
    // a space.
    EXPECT_FALSE(BigNumber::fromDigits("12", 2).isValid());
    EXPECT_FALSE(BigNumber::fromDigits("1 0", 10).isValid());
    EXPECT_FALSE(BigNumber::fromDigits("10", 1).isValid());
    EXPECT_FALSE(BigNumber::fromDigits("10", 37).isValid());
    EXPECT_FALSE(num("10").toDigits(1).has_value());
    EXPECT_FALSE(num("10").toDigits(37).has_value());
    // toDigits takes only whole, non-negative numbers: negatives, fractions and failed numbers
    // give an empty optional.
    EXPECT_FALSE(num("-5").toDigits(2).has_value());
    EXPECT_FALSE(num("3.5").toDigits(16).has_value());
    EXPECT_FALSE(BigNumber::failed().toDigits(10).has_value());
    EXPECT_EQ(num("3.0").toDigits(2), "11"); // 3.0 is the whole number 3
}

TEST(BigNumberBase, NormalisedDigitText)
{
    // normaliseDigitText maps full-width digits and letters to ASCII and upper-cases every letter.
    // It turns the full-width exclamation mark and the ideographic space into their ASCII forms.
    // Other text, signs and points stay as they are. A UTF-8 sequence cut off at the end is copied
    // unchanged rather than dropped.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"ff", "FF"}, {"１２３", "123"}, {"ａｂｃ", "ABC"}, {"Ｆｆ", "FF"}, {"-5.5", "-5.5"},
        {"参数错误-１２不是", "参数错误-12不是"}, {"x！", "X!"}, {"　1", " 1"}, {"", ""},
        {"\xEF\xBC", "\xEF\xBC"}, // cut-off sequence kept as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(BigNumber::normaliseDigitText(c.in), c.out) << c.in;
}

TEST(BigNumberBase, NumeralsOfBases)
{
    // Each base maps to a fixed numeral text. The rows cover single-digit bases and two-digit
    // bases, with and without a units digit.
    struct Case {
        int base;
        const char* numeral;
    } cases[] = {
        {2, "二"}, {8, "八"}, {10, "一十"}, {16, "一十六"}, {11, "一十一"}, {20, "二十"}, {36, "三十六"}, {3, "三"}};
    for (const auto& c : cases)
        EXPECT_EQ(BigNumber::baseNumeral(c.base), c.numeral) << c.base;
}

} // namespace
