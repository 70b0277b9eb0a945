// Base conversion, the cut of result texts, settings as counts and the long-number operations
// as the calculator's keys use them.
#include "calculator/arithmetic.h"

#include <gtest/gtest.h>

#include <string>


namespace yz::calc {
namespace {

struct ConvertCase {
    const char* text;
    int from;
    int to;
    const char* expected;
    const char* normalised;  // the caller's text afterwards
};

class ConvertBaseTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertBaseTest, GivesDigitsOrValidityMessage)
{
    const ConvertCase& c = GetParam();
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(convertBase(text, c.from, c.to).toStdString(), c.expected);
    EXPECT_EQ(text.toStdString(), c.normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBaseTest,
    ::testing::Values(
        ConvertCase{"FF", 16, 10, "255", "FF"}, ConvertCase{"255", 10, 16, "FF", "255"},
        ConvertCase{"255", 10, 2, "11111111", "255"}, ConvertCase{"777", 8, 10, "511", "777"},
        ConvertCase{"ff", 16, 10, "255", "FF"},
        ConvertCase{"ｆｆ", 16, 10, "255", "FF"},  // full-width digits read as their half-width form
        ConvertCase{"0", 10, 2, "0", "0"}, ConvertCase{"007", 10, 2, "111", "007"},
        ConvertCase{"007", 10, 10, "007", "007"}, ConvertCase{"", 10, 16, "0", ""},
        ConvertCase{"", 10, 10, "", ""},
        ConvertCase{"12", 2, 10, "参数错误-12不是一个有效的二进制数！", "12"},
        ConvertCase{"1G", 16, 10, "参数错误-1G不是一个有效的一十六进制数！", "1G"},
        ConvertCase{"9", 8, 10, "参数错误-9不是一个有效的八进制数！", "9"},
        ConvertCase{"1.5", 10, 2, "参数错误-1.5不是一个有效的一十进制数！", "1.5"},
        ConvertCase{"-", 16, 10, "参数错误--不是一个有效的一十六进制数！", "-"},
        ConvertCase{"1", 1, 10, "参数错误-进制只能在2-36之间", "1"},
        ConvertCase{"z", 37, 10, "参数错误-进制只能在2-36之间", "z"},
        ConvertCase{"z", 36, 10, "35", "Z"}, ConvertCase{"35", 10, 36, "Z", "35"},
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
        const char16_t* bad;  // just outside the base's digits, the neighbours of "0".."9" and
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
        {"2.4691357802", "5", "2.46913"}, {"3.14159", "0", "3."}, {"3.14159", "5", "3.14159"},
        {"3.14159", "9", "3.14159"},      {"12", "0", "12"},       {"0.99999999", "2", "0.99"},
        {"-1.23456", "1", "-1.2"},        {"1.5", "", "1."},       {"1.5", "abc", "1."},
        {"1.5", "-3", "1."},  // a negative setting keeps no digits, never cuts into the whole part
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
    } cases[] = {{"5", 5}, {"3.9", 3}, {"", 0}, {"abc", 0}, {"-7", 0}, {"50", 50},
                 {"51", 50}, {"99999999999999999999999", 50}, {"1e400", 50}, {" 12abc", 12}};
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

TEST(Characters, RemovalNeverSplitsACharacter)
{
    const QString message = QStringLiteral("参数错误-12不是一个有效的二进制数！");
    EXPECT_EQ(dropLastChar(message), QStringLiteral("参数错误-12不是一个有效的二进制数"));
    EXPECT_EQ(dropFirstChar(message), QStringLiteral("数错误-12不是一个有效的二进制数！"));
    const QString wide = QString::fromUcs4(U"1\U00020000");
    EXPECT_EQ(dropLastChar(wide), QStringLiteral("1"));
    EXPECT_EQ(dropFirstChar(QString::fromUcs4(U"\U000200001")), QStringLiteral("1"));
}

}  // namespace
}  // namespace yz::calc
