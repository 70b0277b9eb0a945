#include "core/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

struct ToTextCase {
    double value;
    const char* text;
};

TEST(NumberToText, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    const ToTextCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"}, // 15 digits hide the binary noise
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1e-7, "1e-7"},
        {0.0001, "0.0001"},
        {0.00001, "1e-5"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1e20, "1e+20"},
        {-1.5e-300, "-1.5e-300"},
        {1e100, "1e+100"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yz::numberToText(c.value), c.text) << "value " << c.value;
}

TEST(NumberToText, IgnoresLocaleDecimalComma)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(yz::numberToText(2.5), "2.5");
    EXPECT_EQ(yz::textToNumber(std::string_view("2.5")), 2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

struct FromTextCase {
    const char* text;
    double value;
};

TEST(TextToNumber, Table)
{
    const FromTextCase cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"+.e5", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"12", 12},
        {"  \t 12", 12},
        {"12abc", 12},
        {"-3.25", -3.25},
        {"+.5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"2e", 2}, // an exponent needs digits
        {"2e+", 2},
        {"2e+1x", 20},
        {"1.5.5", 1.5},
        {"--1", 0},
        {"1 000", 1},
        {"0.000000001", 1e-9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(yz::textToNumber(std::string_view(c.text)), c.value) << '"' << c.text << '"';
}

TEST(TextToNumber, OutOfRangeAndQtForms)
{
    EXPECT_TRUE(std::isinf(yz::textToNumber(std::string_view("1e999"))));
    EXPECT_LT(yz::textToNumber(std::string_view("-1e999")), 0);
    EXPECT_EQ(yz::textToNumber(std::string_view("1e-999")), 0.0);
    EXPECT_EQ(yz::textToNumber(QStringView(u"42个")), 42);
    EXPECT_EQ(yz::textToNumber(QStringView(u"数字")), 0);
    EXPECT_EQ(yz::numberPrefixLength("  -1.5e3z"), 8u);
}

TEST(NumberText, RoundTripKeepsFifteenDigits)
{
    const double values[] = {1.0 / 7, 123.456, -9.87654321e-12, 6.02214076e23, 42};
    for (double v : values) {
        const double back = yz::textToNumber(std::string_view(yz::numberToText(v)));
        EXPECT_NEAR(back, v, std::abs(v) * 1e-14) << v;
    }
}

} // namespace
