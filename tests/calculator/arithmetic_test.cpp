// Base conversion, the cut of result texts, settings as counts and the long-number operations
// as the calculator's keys use them.
#include "calculator/arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace yz::calc {
namespace {

struct ConvertCase {
    const char* text;
    int from;
    int to;
    const char* expected;
    const char* normalised; // the caller's text afterwards
};

class ConvertBaseTest : public ::testing::TestWithParam<ConvertCase> { };

TEST_P(ConvertBaseTest, GivesDigitsOrValidityMessage)
{
    const ConvertCase& c = GetParam();
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(convertBase(text, c.from, c.to).toStdString(), c.expected);
    EXPECT_EQ(text.toStdString(), c.normalised);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertBaseTest,
    ::testing::Values(ConvertCase{"FF", 16, 10, "255", "FF"}, ConvertCase{"255", 10, 16, "FF", "255"},
        ConvertCase{"255", 10, 2, "11111111", "255"}, ConvertCase{"777", 8, 10, "511", "777"},
        ConvertCase{"ff", 16, 10, "255", "FF"},
        ConvertCase{"ｆｆ", 16, 10, "255", "FF"}, // full-width digits read as their half-width form
        ConvertCase{"0", 10, 2, "0", "0"}, ConvertCase{"007", 10, 2, "111", "007"},
        ConvertCase{"007", 10, 10, "007", "007"}, ConvertCase{"", 10, 16, "0", ""}, ConvertCase{"", 10, 10, "", ""},
        ConvertCase{"12", 2, 10, "参数错误-12不是一个有效的二进制数！", "12"},
        ConvertCase{"1G", 16, 10, "参数错误-1G不是一个有效的一十六进制数！", "1G"},
        ConvertCase{"9", 8, 10, "参数错误-9不是一个有效的八进制数！", "9"},
        ConvertCase{"1.5", 10, 2, "参数错误-1.5不是一个有效的一十进制数！", "1.5"},
        ConvertCase{"-", 16, 10, "参数错误--不是一个有效的一十六进制数！", "-"},
        ConvertCase{"1", 1, 10, "参数错误-进制只能在2-36之间", "1"},
        ConvertCase{"z", 37, 10, "参数错误-进制只能在2-36之间", "z"}, ConvertCase{"z", 36, 10, "35", "Z"},
        ConvertCase{"35", 10, 36, "Z", "35"},
        // a message put back through a conversion: its full-width "！" becomes "!"
        ConvertCase{"参数错误-12不是一个有效的二进制数！", 10, 10,
            "参数错误-参数错误-12不是一个有效的二进制数!不是一个有效的一十进制数！",
            "参数错误-12不是一个有效的二进制数!"}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::to_string(info.index); });

TEST(ConvertBase, LongNumbersRoundTripThroughEveryBase)
{
    QString decimal;
    for (int i = 0; i < 400; ++i)
        decimal += QChar(u'0' + char16_t((i * 7 + 3) % 10));
    decimal[0] = QLatin1Char('9');
    for (int base : {2, 8, 16}) {
        QString d = decimal;
        QString there = convertBase(d, 10, base);
        ASSERT_FALSE(there.startsWith(QStringLiteral("参数错误"))) << base;
        QString back = convertBase(there, base, 10);
        EXPECT_EQ(back, decimal) << base;
    }
    // 2^128 in every base
    QString bin = QStringLiteral("1") + QString(128, QLatin1Char('0'));
    EXPECT_EQ(convertBase(bin, 2, 10), QStringLiteral("340282366920938463463374607431768211456"));
    QString hex = QStringLiteral("1") + QString(32, QLatin1Char('0'));
    EXPECT_EQ(convertBase(hex, 16, 8), QStringLiteral("4") + QString(42, QLatin1Char('0')));
}

// Texts that are already plain digits skip normalising and the character check; their wide,
// lower-case forms still take that path, so both must come to the same result and text.
QString wideForm(const QString& plain)
{
    QString wide;
    for (const QChar c : plain) {
        const char16_t u = c.unicode();
        wide += QChar(char16_t((u >= u'A' && u <= u'Z' ? u + 32 : u) + 0xFEE0));
    }
    return wide;
}

QString digitsOfBase(int base, int length, int seed)
{
    static const QString table = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString t;
    for (int i = 0; i < length; ++i)
        t += table.at((i * seed + 1) % base);
    return t;
}

TEST(ConvertBase, PlainDigitsGiveWhatTheirWideFormsGive)
{
    for (int from : {2, 8, 10, 16, 36}) {
        for (int to : {2, 8, 10, 16, 36}) {
            for (int length : {1, 2, 15, 16, 17, 31, 32, 33, 100}) {
                const QString plain = digitsOfBase(from, length, 7);
                SCOPED_TRACE(plain.toStdString() + " " + std::to_string(from) + "->" + std::to_string(to));
                QString fast = plain;
                QString general = wideForm(plain);
                ASSERT_NE(general, plain);
                EXPECT_EQ(convertBase(fast, from, to), convertBase(general, from, to));
                EXPECT_EQ(fast, plain);
                EXPECT_EQ(general, plain);
            }
        }
    }
}

TEST(ConvertBase, ANonDigitAnywhereInALongTextIsFound)
{
    const struct {
        int base;
        const char* numeral;
        const char16_t* bad; // just outside the base's digits, the neighbours of "0".."9" and
            // "A".."Z", and characters whose low byte is a digit
    } cases[] = {
        {2, "二", u"2/:.-@\u0130\u0660"},
        {8, "八", u"8/:.-\u0131\u0660"},
        {10, "一十", u"A/:.- \u0130\u0660"},
        {16, "一十六", u"G/:@[.-\u0141\u0660"},
    };
    for (const auto& c : cases) {
        for (int length : {1, 15, 16, 17, 32, 33, 64}) {
            for (int at = 0; at < length; ++at) {
                for (const char16_t* b = c.bad; *b; ++b) {
                    QString text = digitsOfBase(c.base, length, 3);
                    text[at] = QChar(*b);
                    const QString expected = QStringLiteral("参数错误-") + text + QStringLiteral("不是一个有效的")
                        + QString::fromUtf8(c.numeral) + QStringLiteral("进制数！");
                    QString t = text;
                    EXPECT_EQ(convertBase(t, c.base, 10), expected) << c.base << " at " << at;
                    t = text;
                    EXPECT_EQ(convertBase(t, c.base, c.base), expected) << c.base << " at " << at;
                }
            }
        }
    }
}

TEST(CutToDecimalPlaces, CutsWithoutRounding)
{
    const struct {
        const char* text;
        const char* places;
        const char* expected;
    } cases[] = {
        {"2.4691357802", "5", "2.46913"},
        {"3.14159", "0", "3."},
        {"3.14159", "5", "3.14159"},
        {"3.14159", "9", "3.14159"},
        {"12", "0", "12"},
        {"0.99999999", "2", "0.99"},
        {"-1.23456", "1", "-1.2"},
        {"1.5", "", "1."},
        {"1.5", "abc", "1."},
        {"1.5", "-3", "1."}, // a negative setting keeps no digits, never cuts into the whole part
        {"1.234567", "1e9", "1.234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutToDecimalPlaces(QString::fromUtf8(c.text), QString::fromUtf8(c.places)).toStdString(), c.expected)
            << c.text << " / " << c.places;
}

TEST(SettingAsCount, WholePartClampedToFifty)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"5", 5}, {"3.9", 3}, {"", 0}, {"abc", 0}, {"-7", 0}, {"50", 50}, {"51", 50},
        {"99999999999999999999999", 50}, {"1e400", 50}, {" 12abc", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(settingAsCount(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(BigOperations, ExactResultsAndFailures)
{
    EXPECT_EQ(bigAdd("12", "3"), QStringLiteral("15"));
    EXPECT_EQ(bigSubtract("3", "5"), QStringLiteral("-2"));
    EXPECT_EQ(bigMultiply("2", "1.23456789"), QStringLiteral("2.46913578"));
    EXPECT_EQ(bigDivide("10", "3", "5"), QStringLiteral("3.33333"));
    EXPECT_EQ(bigDivide("10", "4", "5"), QStringLiteral("2.5"));
    EXPECT_EQ(bigDivide("1", "3", "999999"), QStringLiteral("0.") + QString(50, QLatin1Char('3')));
    EXPECT_EQ(bigIntegerDivide("7", "2"), QStringLiteral("3"));
    EXPECT_EQ(bigModulo("7.5", "2"), QStringLiteral("1.5"));
    EXPECT_EQ(bigPower("2", "5"), QStringLiteral("32"));
    EXPECT_EQ(bigPower("2", "1"), QStringLiteral("2"));
    EXPECT_EQ(bigPower("2", "0"), QStringLiteral("1"));
    EXPECT_EQ(bigCube("-3"), QStringLiteral("-27"));
    EXPECT_EQ(bigIntegerPart("2.999"), QStringLiteral("2"));
    EXPECT_EQ(bigSine("1", "3"), QStringLiteral("0.841"));
    EXPECT_EQ(bigCosine("0", "3"), QStringLiteral("1"));

    // Zero divisors, operands that are no number and oversized powers give no text.
    EXPECT_FALSE(bigDivide("1", "0", "5"));
    EXPECT_FALSE(bigIntegerDivide("1", "0"));
    EXPECT_FALSE(bigModulo("1", "0"));
    EXPECT_FALSE(bigAdd("+", "1"));
    EXPECT_FALSE(bigMultiply("Error", "2"));
    EXPECT_FALSE(bigAdd(QStringLiteral("参数错误-+不是一个有效的一十进制数！"), "1"));
    EXPECT_FALSE(bigPower("2", "99999999"));
    EXPECT_FALSE(bigCotangent("0", "3"));
}

// The text form of a decimal by plain string rules: no leading zeros before the point (but "0"
// before a point that would lead), no trailing zeros after it, no bare point, no "-0".
std::string canonical(char sign, const std::string& whole, const std::string& fraction)
{
    std::string w = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    std::string f = fraction.substr(0, fraction.find_last_not_of('0') + 1);
    if (w.empty() && f.empty())
        return "0";
    std::string out = sign == '-' ? "-" : "";
    out += w.empty() ? "0" : w;
    if (!f.empty())
        out += "." + f;
    return out;
}

TEST(BigOperations, OperandsOfEveryShapeReadAndWriteBack)
{
    // Lengths across the blocks the reader takes at once; digits with zeros in front and at the
    // end, and nines, whose size is the largest a length can take.
    for (int n = 1; n <= 70; ++n) {
        std::string mixed;
        for (int i = 0; i < n; ++i)
            mixed += char('0' + (i < n / 3 || i > n - 3 ? 0 : (i * 7 + 3) % 10));
        for (const std::string& digits : {mixed, std::string(size_t(n), '9')}) {
            for (char sign : {'\0', '-', '+'}) {
                for (int point = -1; point <= n; ++point) {
                    std::string text = sign ? std::string(1, sign) : std::string();
                    std::string whole = point < 0 ? digits : digits.substr(0, size_t(point));
                    std::string fraction = point < 0 ? std::string() : digits.substr(size_t(point));
                    text += point < 0 ? digits : whole + "." + fraction;
                    const MaybeText r = bigAdd(QString::fromLatin1(text), QStringLiteral("0"));
                    ASSERT_TRUE(r) << text;
                    EXPECT_EQ(r->toStdString(), canonical(sign, whole, fraction)) << text;
                }
            }
        }
    }
    for (int n : {19, 20, 38, 39, 154, 155, 1000, 1001}) { // about the sizes of 2^64, 2^128, 2^512
        const std::string nines(size_t(n), '9');
        EXPECT_EQ(bigSubtract(QString::fromLatin1(nines), QStringLiteral("0"))->toStdString(), nines);
        EXPECT_EQ(
            bigAdd(QString::fromLatin1(nines), QStringLiteral("1"))->toStdString(), "1" + std::string(size_t(n), '0'));
    }
    EXPECT_EQ(bigSubtract("18446744073709551616", "1"), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(bigMultiply("-0.001", "0.001"), QStringLiteral("-0.000001"));
    EXPECT_EQ(bigMultiply("0.5", "-2"), QStringLiteral("-1"));
}

TEST(BigOperations, ANonDigitAnywhereFailsTheOperand)
{
    for (int n : {1, 15, 16, 17, 31, 32, 33, 64}) {
        for (int at = 0; at < n; ++at) {
            for (const char* bad : {"/", ":", " ", "e", "+", "-", "\xC3\xA9", "\xEF\xBC\x91"}) {
                QString text(n, QLatin1Char('7'));
                text.replace(at, 1, QString::fromUtf8(bad));
                if (at == 0 && (bad[0] == '+' || bad[0] == '-'))
                    continue; // a sign in front is part of the number
                EXPECT_FALSE(bigAdd(text, QStringLiteral("1"))) << text.toStdString();
            }
            QString twoPoints = QString(n, QLatin1Char('7')) + QLatin1Char('.');
            twoPoints.insert(at, QLatin1Char('.'));
            EXPECT_FALSE(bigAdd(twoPoints, QStringLiteral("1"))) << twoPoints.toStdString();
        }
    }
}

TEST(Characters, RemovalNeverSplitsACharacter)
{
    const QString message = QStringLiteral("参数错误-12不是一个有效的二进制数！");
    EXPECT_EQ(dropLastChar(message), QStringLiteral("参数错误-12不是一个有效的二进制数"));
    EXPECT_EQ(dropFirstChar(message), QStringLiteral("数错误-12不是一个有效的二进制数！"));
    const QString wide = QString::fromUcs4(U"1\U00020000");
    EXPECT_EQ(dropLastChar(wide), QStringLiteral("1"));
    EXPECT_EQ(dropFirstChar(QString::fromUcs4(U"\U000200001")), QStringLiteral("1"));
}

} // namespace
} // namespace yz::calc
