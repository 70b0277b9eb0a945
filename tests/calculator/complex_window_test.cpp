// ComplexWindow driven through its units from the calculator's "复数运算" key: operand texts and
// buttons against complex arithmetic by hand, the texts shown for results that are no number,
// and the help.
#include "calcdriver.h"

#include "calculator/complexwindow.h"
#include "core/numtext.h"
#include "core/textcodec.h"

#include <QPixmap>

#include <cmath>
#include <numbers>

namespace yz::calc::test {
namespace {

// The class name the harness waits for before running a handler.
const QString kWindow = QStringLiteral("ComplexWindow");

// Registers act for the moment ComplexWindow opens, then runs the calculator with the script
// "复数运算", which clicks the key that opens it. After act, the window is closed through its
// title-strip button so the run can end. Returns the program's exit code.
int inComplexWindow(CalcRun& r, std::function<void(Win&)> act)
{
    r.h.onWindow(kWindow, [act](Win& c) {
        act(c);
        // Win tests false once the window is gone, so an act that already closed it is not clicked
        // again.
        if (c)
            c.unit(QStringLiteral("关闭按钮")).click();
    });
    return r.run(QStringLiteral("复数运算"));
}

// Reads a unit's text through the -> accessor; unit is a UTF-8 name.
QString textOf(Win& c, const char* unit)
{
    return c->unit(QString::fromUtf8(unit)).text();
}

// (operand 1, operand 2, button) -> (实数部分, 虚数部分). Operand a stands for a + a·i.
TEST(ComplexWindow, TwoOperandButtonsShowHandWorkedParts)
{
    const struct {
        const char* a;
        const char* b;
        const char* button;
        const char* re;
        const char* im;
    } cases[] = {
        {"1", "2", "相加超级按钮", "3", "3"},
        {"1", "2", "相减超级按钮", "-1", "-1"},
        {"1", "2", "相乘超级按钮", "0", "4"}, // (1+i)(2+2i) = 2 + 4i + 2i²
        {"1", "2", "相除超级按钮", "0.5", "0"},
        {"3", "-1.5", "相除超级按钮", "-2", "0"}, // no "-0"
        {"-1", "", "相乘超级按钮", "0", "0"},
        {"", "", "相加超级按钮", "0", "0"},
        {"", "", "相减超级按钮", "0", "0"},
        {"", "", "相乘超级按钮", "0", "0"},
        {"0.1", "0.2", "相加超级按钮", "0.3", "0.3"},
        {"1e3", "2.5", "相乘超级按钮", "0", "5000"},
        {"0", "0", "求复数指数超级按钮", "1", "0"},
        {"0", "1", "求复数指数超级按钮", "0", "0"},
        // Division by zero and overflow are no result: never "inf" or "nan".
        {"1", "0", "相除超级按钮", "Error", "Error"},
        {"", "", "相除超级按钮", "Error", "Error"},
        {"1e308", "1e308", "相加超级按钮", "Error", "Error"},
        {"1e200", "1e200", "相乘超级按钮", "Error", "Error"},
        {"1e999", "1", "相减超级按钮", "Error", "Error"},
    };
    // Each case gets its own CalcRun, so no operand text or result carries over from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " , " + c.b + " : " + c.button);
        CalcRun r;
        EXPECT_EQ(inComplexWindow(r,
                      [&](Win& w) {
                          w.unit(QStringLiteral("复数数据1编辑框")).type(QString::fromUtf8(c.a));
                          w.unit(QStringLiteral("复数数据2编辑框")).type(QString::fromUtf8(c.b));
                          // The second press must show the same parts, so a button does not fold
                          // its previous result into the next one.
                          for (int press = 0; press < 2; ++press) {
                              w.unit(QString::fromUtf8(c.button)).click();
                              EXPECT_EQ(textOf(w, "实数部分编辑框"), QString::fromUtf8(c.re));
                              EXPECT_EQ(textOf(w, "虚数部分编辑框"), QString::fromUtf8(c.im));
                          }
                          // 结果编辑框 belongs to the one-operand buttons; a two-operand button leaves
                          // it empty.
                          EXPECT_EQ(textOf(w, "结果编辑框"), QString()) << "the one-operand result is not touched";
                      }),
            0);
    }
}

TEST(ComplexWindow, PowerIsThePrincipalValue)
{
    // (1+i)^(2+2i) = 2 e^(-pi/2) (cos(pi/2 + ln 2) + i sin(pi/2 + ln 2))
    const double scale = 2 * std::exp(-std::numbers::pi / 2);
    const double angle = std::numbers::pi / 2 + std::numbers::ln2;
    CalcRun r;
    // The tolerance of 1e-14 only holds if the principal value of the logarithm is used, with
    // angle π/4 for 1+i.
    EXPECT_EQ(inComplexWindow(r,
                  [&](Win& w) {
                      w.unit(QStringLiteral("复数数据1编辑框")).type(QStringLiteral("1"));
                      w.unit(QStringLiteral("复数数据2编辑框")).type(QStringLiteral("2"));
                      w.unit(QStringLiteral("求复数指数超级按钮")).click();
                      EXPECT_NEAR(yz::textToNumber(textOf(w, "实数部分编辑框")), scale * std::cos(angle), 1e-14);
                      EXPECT_NEAR(yz::textToNumber(textOf(w, "虚数部分编辑框")), scale * std::sin(angle), 1e-14);
                  }),
        0);
}

// (operand, button) -> result; the two-operand boxes are not touched.
TEST(ComplexWindow, LengthAndPolarAngle)
{
    const double pi = std::numbers::pi;
    const struct {
        const char* a;
        const char* button;
        double value;
    } cases[] = {
        {"3", "求复数长度超级按钮", 3 * std::sqrt(2.0)},
        {"-3", "求复数长度超级按钮", 3 * std::sqrt(2.0)},
        {"", "求复数长度超级按钮", 0},
        {"1", "求复数极角超级按钮", pi / 4},
        {"250", "求复数极角超级按钮", pi / 4},
        {"-1", "求复数极角超级按钮", -3 * pi / 4},
        {"-0.001", "求复数极角超级按钮", -3 * pi / 4},
        {"0", "求复数极角超级按钮", 0},
        {"-0", "求复数极角超级按钮", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " : " + c.button);
        CalcRun r;
        EXPECT_EQ(inComplexWindow(r,
                      [&](Win& w) {
                          // Typing 1 with the second operand empty (read as 0) gives (1+i)+0,
                          // setting both parts to "1". The checks at the end then prove that the
                          // length and angle buttons leave those parts alone.
                          w.unit(QStringLiteral("复数数据1编辑框")).type(QStringLiteral("1"));
                          w.unit(QStringLiteral("相加超级按钮")).click();
                          w.unit(QStringLiteral("复数数据编辑框")).type(QString::fromUtf8(c.a));
                          w.unit(QString::fromUtf8(c.button)).click();
                          const QString shown = textOf(w, "结果编辑框");
                          EXPECT_NEAR(yz::textToNumber(shown), c.value, 1e-13) << shown.toStdString();
                          // A zero result must not be shown as "-0".
                          EXPECT_FALSE(shown.startsWith(QStringLiteral("-0")) && yz::textToNumber(shown) == 0);
                          EXPECT_EQ(textOf(w, "实数部分编辑框"), QStringLiteral("1"));
                          EXPECT_EQ(textOf(w, "虚数部分编辑框"), QStringLiteral("1"));
                      }),
            0);
    }
    // In a separate run, π/4 is shown with 15 significant digits. Then "e999" is typed after the
    // "1" already in the box, making 1e999, which overflows, so the length shows "Error".
    CalcRun r;
    EXPECT_EQ(inComplexWindow(r,
                  [](Win& w) {
                      w.unit(QStringLiteral("复数数据编辑框")).type(QStringLiteral("1"));
                      w.unit(QStringLiteral("求复数极角超级按钮")).click();
                      EXPECT_EQ(textOf(w, "结果编辑框"), QStringLiteral("0.785398163397448"));
                      w.unit(QStringLiteral("复数数据编辑框")).type(QStringLiteral("e999"));
                      w.unit(QStringLiteral("求复数长度超级按钮")).click();
                      EXPECT_EQ(textOf(w, "结果编辑框"), QStringLiteral("Error"));
                  }),
        0);
}

TEST(ComplexWindow, OperandBoxesTakeOnlyNumberCharacters)
{
    CalcRun r;
    EXPECT_EQ(inComplexWindow(r,
                  [](Win& w) {
                      // The operand box drops letters, commas and CJK characters as they are
                      // typed, keeping only "12".
                      w.unit(QStringLiteral("复数数据1编辑框")).type(QStringLiteral("1a,2中"));
                      EXPECT_EQ(textOf(w, "复数数据1编辑框"), QStringLiteral("12"));
                      EXPECT_TRUE(w->unit(QStringLiteral("实数部分编辑框")).readOnly());
                      EXPECT_TRUE(w->unit(QStringLiteral("结果编辑框")).readOnly());
                      EXPECT_EQ(w->clientWidth(), 378);
                      EXPECT_EQ(w->clientHeight(), 297);
                      // The spec's background must load as a real image.
                      EXPECT_FALSE(QPixmap(complexWindowSpec().background).isNull());
                  }),
        0);
}

TEST(ComplexWindow, HelpShowsItsText)
{
    CalcRun r;
    // Clicking help starts one process whose single argument is a file holding the help text; the
    // test deletes that file afterwards.
    EXPECT_EQ(inComplexWindow(r, [](Win& w) { w.unit(QStringLiteral("帮助按钮")).click(); }), 0);
    const auto& started = r.h.processes().started;
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].args.size(), 1);
    EXPECT_EQ(yz::readTextFile(started[0].args[0]), complexHelpText());
    QFile::remove(started[0].args[0]);
    const QString text = complexHelpText();
    // In GB18030 the help text is 1100 bytes long. It has 29 CRLF breaks (30 pieces after split)
    // and none at the end.
    EXPECT_EQ(yz::encodeGb18030(text).size(), 1100);
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).size(), 30);
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
}

} // namespace
} // namespace yz::calc::test
