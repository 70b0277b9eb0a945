// Key sequences on the real calculator window, by button and by keyboard: each case starts the
// program afresh, plays its keys and compares the display.
#include "calcdriver.h"

#include "calculator/arithmetic.h"
#include "calculator/calckeys.h"

namespace yz::calc::test {
namespace {

using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

// keys lists key names separated by spaces; a "k:" token is typed on the keyboard instead. display
// is the text expected once all the keys have been played.
struct KeyCase {
    const char* keys;
    const char* display;
    std::vector<const char*> messages = {}; // message boxes expected on the way, answered OK
};

// Every case gets a fresh program, started with the given settings file contents if there are any.
// A case passes when the run exits with 0, the display matches, and the harness records no
// failure, such as a message nobody expected.
void runCases(const std::vector<KeyCase>& cases, std::optional<QByteArray> settings = std::nullopt)
{
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.keys);
        CalcRun r(settings);
        // The answers are registered before the run because the message boxes appear while the
        // keys are being played.
        for (const char* m : c.messages)
            r.h.answer(msg(QString::fromUtf8(m), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
        QString shown;
        // The callback gets the window after the last key, and the display is read there.
        EXPECT_EQ(r.run(QString::fromUtf8(c.keys), [&](Win& w) { shown = displayOf(w); }), 0);
        EXPECT_EQ(shown.toStdString(), c.display);
        EXPECT_TRUE(r.h.failures().isEmpty()) << r.h.failures().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(CalculatorKeys, NumberEntryByButtons)
{
    // An operator shows itself in the display ("1 +" gives "+"), and the next digit replaces it. A
    // lone "-" negated leaves an empty display; Backspace on an empty display gives "0". After a
    // message, +/- drops its first character and Backspace its last.
    runCases({
        {"", "0"},
        {"1 2", "12"},
        {"0 0", "0"},
        {"0 5", "5"},
        {"1 +", "+"},
        {"1 + 2", "2"},
        {". .", "0."},
        {"+ .", "+."},
        {"1 . 5 .", "1.5"},
        {"+/-", "0"},
        {"1 2 +/-", "-12"},
        {"1 2 +/- +/-", "12"},
        {"- +/-", ""},
        {"- +/- Backspace", "0"},
        {"7 Backspace", "0"},
        {"5 +/- Backspace", "-"},
        {"Backspace", "0"},
        {"1 2 3 Backspace", "12"},
        {"5 + 3 CE", "0"},
        {"5 + 3 CE 4 =", "4"}, // CE emptied the left operand: "=" has nothing to do
        {"5 + 3 C(归零) =", "0"},
        {"5 + 3 C(归零) 7", "7"},
        // removal on a message takes whole characters
        {"5 +/- 十进制 Backspace", "参数错误--5不是一个有效的一十进制数"},
        {"5 +/- 十进制 +/-", "数错误--5不是一个有效的一十进制数！"},
    });
}

TEST(CalculatorKeys, OperatorsAndEqualsInBaseTen)
{
    // Results are cut, not rounded. 2 × 1.23456789 = 2.46913578 shows 2.46913, where rounding
    // would give 2.46914. "1 + 2 = =" stays 3, so a second "=" does not repeat the operation. A
    // fractional exponent shows a message and leaves "0".
    runCases({
        {"1 2 + 3 =", "15"},
        {"1 2 + 3 = 4", "154"}, // digits go on after a result whose right operand was typed
        {"5 + 3 × 2 =", "6"}, // a second operator drops the pending one
        {"9 - 1 2 =", "-3"},
        {"6 × 7 =", "42"},
        {"7 \\ 2 =", "3"},
        {"7 Mod 2 =", "1"},
        {"7 . 5 Mod 2 =", "1.5"},
        {"2 x^y 5 =", "32"},
        {"2 x^y 1 =", "2"},
        {"2 x^y 0 =", "1"},
        {"2 x^y 2 . 5 =", "0", {"开方数不能为小数和负数"}},
        {"2 x^y 2 . 5 = 3", "3", {"开方数不能为小数和负数"}},
        {"1 0 / 3 =", "3.33333"},
        {"1 0 / 4 =", "2.5"},
        {"2 × 1 . 2 3 4 5 6 7 8 9 =", "2.46913"},
        {"1 + 2 = =", "3"},
        {"=", "0"},
        {"5 =", "5"},
        {"1 + 2 = + 4 =", "7"},
        // failures show "Error" and the next digit starts afresh
        {"1 / 0 =", "Error"},
        {"1 / 0 = 5", "5"},
        {"1 \\ 0 =", "Error"},
        {"1 Mod 0 =", "Error"},
        {"2 + =", "Error"},
        {"9 x^y 9 9 9 9 9 9 9 9 =", "Error"},
    });
}

TEST(CalculatorKeys, FunctionKeysWithStartSettings)
{
    // With the start settings, the trig keys show three places, while X^2 shows five: 1.234567² =
    // 1.52415568… shows as 1.52415. C/R turns 1 into degrees, 57.29577951472, and a second press
    // turns it back to 1. After C, the same key converts the other way, giving 0.01745….
    runCases({
        {"1 Sin", "0.841"}, {"2 Cos", "-0.416"}, {"1 Tan", "1.557"}, {"1 Cotan", "0.642"}, {"0 Cotan", "Error"},
        {"0 Cotan 4", "4"}, {"1 . 5 X^2", "2.25"}, {"1 . 2 3 4 5 6 7 X^2", "1.52415"}, {"3 +/- x^3", "-27"},
        {"5 +/- Abs", "5"}, {"2 . 9 9 9 Int", "2"}, {"2 . 9 9 9 +/- Int", "-2"}, {"+ Sin", "Error"},
        {"1 C/R", "57.29577951472"}, {"1 C/R C/R", "1"},
        {"1 C/R C(归零) 1 C/R", "0.0174532925194444"}, // "C/R" keeps its direction across C
    });
}

TEST(CalculatorKeys, SettingsDecideDigits)
{
    // Trailing zero places still leave the point: 3.14159 with 0 places shows "3.". With 10 and 5,
    // sine 1 shows five places, so the displayed digits follow 小数保留位数.
    runCases({{"3 . 1 4 1 5 9 Abs", "3."}, {"1 0 / 3 =", "3"}, {"1 Sin", "1"}},
        QByteArray("[配置]\n计算精度=0\n小数保留位数=0\n"));
    runCases({{"1 Sin", "0.84147"}, {"1 0 / 3 =", "3.33333"}}, QByteArray("[配置]\n计算精度=10\n小数保留位数=5\n"));
    // Hand-edited huge values count as 50.
    runCases({{"1 Sin", "0.84147098480789650665250232163029899962256306079837"},
                 {"1 / 3 =", "0.33333333333333333333333333333333333333333333333333"}},
        QByteArray("[配置]\n计算精度=99999999999\n小数保留位数=1e300\n"));
    // An empty file gives empty settings, which count as 0.
    runCases({{"1 / 3 =", "0"}, {"1 . 5 Abs", "1."}, {"1 Sin", "1"}}, QByteArray());
}

TEST(CalculatorKeys, Keyboard)
{
    // Characters that are not digits of the current base are dropped. "abc" in base 10 leaves "0",
    // '8' is ignored in octal, and "1021" in binary keeps "101". <Enter> acts as "=", <BS> as
    // Backspace and <Esc> as clear.
    runCases({
        {"k:12", "12"},
        {"k:12+3=", "15"},
        {"k:12+3 k:<Enter>", "15"},
        {"k:2*3=", "6"},
        {"k:8/2=", "4"},
        {"k:9-3=", "6"},
        {"k:1.5.5", "1.55"},
        {"k:5 k:<BS>", "0"},
        {"k:123 k:<BS>", "12"},
        {"k:5+3 k:<Esc>", "0"},
        {"k:abc", "0"},
        {"k:00", "0"},
        {"十六进制 k:a", "A"},
        {"十六进制 k:ff k:<BS>", "F"},
        {"十六进制 k:.g", "0"},
        {"八进制 k:78", "7"},
        {"二进制 k:1021", "101"},
        {"二进制 k:1+1=", "10"},
    });
}

TEST(CalculatorKeys, BaseSwitches)
{
    // 255 gives FF, 11111111 and 377. A negative or a fraction sent to base 16, 8 or 2 shows a
    // message and keeps the display. Sent to base 10, the same kind of text becomes an error text
    // in the display, with no message box.
    runCases({
        {"2 5 5 十六进制", "FF"},
        {"2 5 5 十六进制 十进制", "255"},
        {"2 5 5 二进制", "11111111"},
        {"2 5 5 八进制", "377"},
        {"2 5 5 八进制 二进制 十六进制 十进制", "255"},
        {"0 二进制", "0"},
        {"1 0 十进制", "10"},
        {"5 +/- 二进制", "-5", {"负数和小数不能转换成2进制的数值"}},
        {"1 . 5 十六进制", "1.5", {"负数和小数不能转换成16进制的数值"}},
        {"1 . 5 八进制", "1.5", {"负数和小数不能转换成8进制的数值"}},
        {"5 +/- 十进制", "参数错误--5不是一个有效的一十进制数！"},
        {"十六进制 - 十进制", "参数错误--不是一个有效的一十六进制数！"},
        {"二进制 - 二进制", "-", {"负数和小数不能转换成2进制的数值"}},
        {"十六进制 + 十进制", "参数错误-+不是一个有效的一十六进制数！"},
    });
}

TEST(CalculatorKeys, RadiosEnableTheKeysOfTheirBase)
{
    // These keys are not in baseKeyTable and must stay enabled in every base.
    const QStringList alwaysOn = {QStringLiteral("数字0按钮"), QStringLiteral("数字1按钮"), QStringLiteral("加按钮"),
        QStringLiteral("减按钮"), QStringLiteral("乘按钮"), QStringLiteral("除按钮"), QStringLiteral("整除按钮"),
        QStringLiteral("N次方按钮"), QStringLiteral("等号按钮"), QStringLiteral("平方按钮"), QStringLiteral("立方按钮"),
        QStringLiteral("退格按钮"), QStringLiteral("清除按钮"), QStringLiteral("删除按钮"),
        QStringLiteral("数据配置按钮"), QStringLiteral("矩阵运算按钮")};
    const auto expectColumn = [&](Win& w, int base) {
        for (const BaseKeyState& k : baseKeyTable()) {
            // Any base other than 16, 10 or 8 reads the binary column.
            const bool on = base == 16 ? k.on16 : base == 10 ? k.on10 : base == 8 ? k.on8 : k.on2;
            EXPECT_EQ(w->unit(k.unit).enabled(), on) << k.unit.toStdString() << " in base " << base;
        }
        for (const QString& u : alwaysOn)
            EXPECT_TRUE(w->unit(u).enabled()) << u.toStdString() << " in base " << base;
        for (int b : {16, 10, 8, 2})
            EXPECT_EQ(w->unit(baseRadioName(b)).checked(), b == base) << b;
        // The shared global base has to follow the radio as well as the keys do.
        EXPECT_EQ(globals().gCurrentBase, base);
    };
    CalcRun r;
    // This is the only message box in the run: it comes from the refused switch to base 16 at the
    // end.
    r.h.answer(msg(QStringLiteral("负数和小数不能转换成16进制的数值"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    EXPECT_EQ(r.run(QString(),
                  [&](Win& w) {
                      // Decimal is pressed twice to check that pressing the radio already checked
                      // keeps the same state.
                      for (const char* radio : {"十六进制", "八进制", "二进制", "十进制", "十进制"}) {
                          play(w, QString::fromUtf8(radio));
                          expectColumn(w,
                              radio == std::string("十六进制")     ? 16
                                  : radio == std::string("八进制") ? 8
                                  : radio == std::string("二进制") ? 2
                                                                   : 10);
                      }
                      // A refused radio leaves base, keys and display as they were.
                      play(w, QStringLiteral("1 . 5 十六进制"));
                      expectColumn(w, 10);
                      EXPECT_EQ(displayOf(w), QStringLiteral("1.5"));
                  }),
        0);
    // Exactly one message box is shown, and it carries the program's title.
    ASSERT_EQ(r.h.messages().size(), 1u);
    EXPECT_EQ(r.h.messages()[0].shownTitle, QStringLiteral("砚舟科学型计算器"));
}

TEST(CalculatorKeys, ArithmeticInOtherBases)
{
    runCases({
        {"十六进制 3 - 5 =", "Error"},
        {"十六进制 3 - 5 = 7", "7"},
        {"十六进制 A + 5 =", "F"},
        {"十六进制 A / 2 =", "5"},
        {"十六进制 7 / 2 =", "参数错误-3.5不是一个有效的一十进制数！"},
        {"十六进制 F F × F F =", "FE01"},
        {"十六进制 1 0 \\ 3 =", "5"},
        {"十六进制 2 x^y 1 0 =", "10000"},
        {"二进制 1 0 1 + 1 1 =", "1000"},
        {"八进制 7 7 × 7 =", "671"},
        {"八进制 1 / 0 =", "Error"},
        // square and cube read and write the display in its own base
        {"十六进制 9 X^2", "51"},
        {"十六进制 A x^3", "3E8"},
        {"八进制 7 X^2", "61"},
        {"二进制 1 1 X^2", "1001"},
        {"十六进制 - X^2", "Error"},
    });
}

TEST(CalculatorKeys, LongNumbersConvertBetweenAllFourBasesWithoutLoss)
{
    QString decimal;
    // Digit i is (i * 7 + 3) % 10, with the first forced to '8': i=0 gives 3, replaced by 8, then
    // 10 % 10 = 0 and 17 % 10 = 7, so the text starts "807".
    for (int i = 0; i < 300; ++i)
        decimal += QChar(u'0' + char16_t((i * 7 + 3) % 10));
    decimal[0] = QLatin1Char('8');
    // convertBase gets a copy, so decimal stays as typed whatever the call does with its argument.
    QString copy = decimal;
    const QString hex = convertBase(copy, 10, 16);
    const QString bin = convertBase(copy, 10, 2);
    const QString oct = convertBase(copy, 10, 8);
    // 8.07 × 10^299 needs about 997 bits. This guard makes sure the binary form really is long.
    ASSERT_GT(bin.size(), 900);

    CalcRun r;
    std::vector<QString> seen;
    // The 300 digits are typed on the keyboard, then each radio's display is collected for exact
    // comparison. The final switch back to decimal must give back exactly what was typed.
    EXPECT_EQ(r.run(QStringLiteral("k:") + decimal,
                  [&](Win& w) {
                      for (const char* radio : {"十六进制", "二进制", "八进制", "十六进制", "十进制"}) {
                          play(w, QString::fromUtf8(radio));
                          seen.push_back(displayOf(w));
                      }
                  }),
        0);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], hex);
    EXPECT_EQ(seen[1], bin);
    EXPECT_EQ(seen[2], oct);
    EXPECT_EQ(seen[3], hex);
    EXPECT_EQ(seen[4], decimal);
}

// (10^n − 1)² = 10^2n − 2·10^n + 1. For n = 2 that is 99² = 9801: one 9, an 8, one 0, a 1.
TEST(CalculatorKeys, LongOperandsMultiplyAndDivideExactly)
{
    // (10^n - 1)^2 = 9..98 0..01
    const int n = 1000;
    const QString nines(n, QLatin1Char('9'));
    const QString square =
        QString(n - 1, QLatin1Char('9')) + QLatin1Char('8') + QString(n - 1, QLatin1Char('0')) + QLatin1Char('1');
    // The qPrintable buffers last only until the end of this statement, so the case has to be run
    // within this same call.
    runCases({{qPrintable(QStringLiteral("k:%1*%1=").arg(nines)), qPrintable(square)}});
    // a quotient to the most places a setting allows
    runCases({{"k:2/7=", "0.28571428571428571428571428571428571428571428571428"}},
        QByteArray("[配置]\n计算精度=3\n小数保留位数=50\n"));
}

} // namespace
} // namespace yz::calc::test
