// The calculus window driven through its units: the sample list, both integrations with their
// refusals, the differential equation, and the help text.
#include "calcdriver.h"

#include "calculator/calculuswindow.h"
#include "core/numtext.h"
#include "core/textcodec.h"

#include <cmath>
#include <numbers>

namespace yz::calc::test {
namespace {

const QString kWindow = QStringLiteral("CalculusWindow");
const QString kList = QStringLiteral("浮点数组列表框");
const QString kOperand = QStringLiteral("操作值编辑框");
const QString kResult = QStringLiteral("结果值编辑框");
const QString kGroup = QStringLiteral("浮点数组分组框");
const QString kLowerRefusal = QStringLiteral("000: 参数错误,积分下限必须为> 0 的正整数");
const QString kUpperRefusal = QStringLiteral("000: 参数错误,积分上限必须为> 0 的正整数");
const QString kIntervalRefusal = QStringLiteral("000: 参数错误,样本区间必须为> 0 的正整数");

// Words: "disc", "func" click the mode radios; "=TEXT" retypes the operand box; "add", "mod",
// "del", "clr" click the list buttons; "s:i" selects item i; "int" and "ode" click the two
// 计算 buttons; "NAME=TEXT" retypes a box: h (样本区间), lo, hi, x0, y0, x, h0, hmin, tol.
void drive(Win& w, const QString& script)
{
    const std::map<QString, QString> buttons = {
        {"disc", "离散化数值积分单选框"},
        {"func", "函数数值积分单选框"},
        {"add", "添加超级按钮"},
        {"mod", "修改超级按钮"},
        {"del", "删除超级按钮"},
        {"clr", "清空超级按钮"},
        {"int", "离散化数值积分函数数值积分计算超级按钮"},
        {"ode", "一阶微分方程超级按钮"},
        {"help", "帮助按钮"},
        {"close", "关闭按钮"},
    };
    const std::map<QString, QString> boxes = {
        {"", kOperand},
        {"h", "样本区间编辑框"},
        {"lo", "积分下限编辑框"},
        {"hi", "积分上限编辑框"},
        {"x0", "x已知值编辑框"},
        {"y0", "y已知值编辑框"},
        {"x", "要求解的x编辑框"},
        {"h0", "初始步长编辑框"},
        {"hmin", "最小步长编辑框"},
        {"tol", "容许误差编辑框"},
    };
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (const auto b = buttons.find(word); b != buttons.end()) {
            ASSERT_TRUE(w.unit(b->second).click()) << word.toStdString();
        } else if (word.startsWith(QLatin1String("s:"))) {
            ASSERT_TRUE(w.unit(kList).select(word.mid(2).toInt()));
        } else if (const auto box = boxes.find(word.section(QLatin1Char('='), 0, 0));
                   box != boxes.end() && word.contains(QLatin1Char('='))) {
            auto u = w.unit(box->second);
            u.key(Qt::Key_A, Qt::ControlModifier);
            u.key(Qt::Key_Delete);
            u.type(word.section(QLatin1Char('='), 1));
        } else {
            FAIL() << "unknown word " << word.toStdString();
        }
    }
}

QString resultOf(Win& w)
{
    return w->unit(kResult).text();
}

// One run with the window opened once per act.
void inWindow(const std::vector<std::function<void(Win&)>>& acts)
{
    CalcRun r;
    QString script;
    for (const auto& act : acts) {
        r.h.onWindow(kWindow, [act](Win& w) {
            act(w);
            if (w)
                w.unit(QStringLiteral("关闭按钮")).click();
        });
        script += QStringLiteral("微积分 ");
    }
    EXPECT_EQ(r.run(script), 0);
    EXPECT_TRUE(r.h.messages().empty()) << "this window shows no message box";
}

TEST(CalculusWindow, EachOpeningStartsFromTheFormState)
{
    const auto check = [](Win& w) {
        EXPECT_TRUE(w->modal());
        EXPECT_EQ(w->clientWidth(), 552);
        EXPECT_EQ(w->clientHeight(), 325);
        EXPECT_TRUE(w->unit(QStringLiteral("离散化数值积分单选框")).checked());
        EXPECT_FALSE(w->unit(QStringLiteral("函数数值积分单选框")).checked());
        EXPECT_TRUE(w->unit(kGroup).enabled());
        EXPECT_EQ(w->unit(kList).count(), 0);
        for (const auto& u : calculusWindowSpec().units) {
            if (u.type == yz::gui::unit_types::EditBox) {
                EXPECT_EQ(w->unit(u.name).text(), QString()) << u.name.toStdString();
            }
        }
        EXPECT_EQ(w->unit(QStringLiteral("透明标签2")).caption(), QStringLiteral("结果值\u3000↓"));
        EXPECT_EQ(
            w->unit(QStringLiteral("离散化数值积分函数数值积分计算超级按钮")).caption(), QStringLiteral("计  算"));
        // The functions the window cannot show are named in tips.
        EXPECT_EQ(w->unit(QStringLiteral("函数数值积分单选框")).widget()->toolTip(),
            QStringLiteral("被积函数 g(x) = exp(x)"));
        EXPECT_EQ(w->unit(QStringLiteral("一阶微分方程超级按钮")).widget()->toolTip(),
            QStringLiteral("微分方程 y' = f(x, y) = y"));
    };
    inWindow({[&](Win& w) {
                  check(w);
                  drive(w, QStringLiteral("=1 add func h=2 int"));
              },
        check});
}

TEST(CalculusWindow, SampleListButtons)
{
    const struct {
        const char* script;
        QStringList items;
        int selection;
    } cases[] = {
        // 添 加 stores the number's text and leaves the selection where it was.
        {"=1 add =2.50 add =abc add", {"1", "2.5", "0"}, -1},
        {"=1 add =2 add s:0 =3 add", {"1", "2", "3"}, 0},
        // 修 改 stores the whole number, not only its whole part.
        {"=1 add =2 add s:0 =2.5 mod", {"2.5", "2"}, 0},
        {"=1 add =7 mod", {"1"}, -1},
        // 删 除 takes the selected item, then selects the last; with none selected it only
        // selects the last.
        {"=1 add =2 add =3 add s:1 del", {"1", "3"}, 1},
        {"=1 add =2 add del", {"1", "2"}, 1},
        {"=1 add s:0 del", {}, -1},
        {"=1 add =2 add clr", {}, -1},
        // The modes keep the list.
        {"=1 add func disc =2 add", {"1", "2"}, -1},
    };
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, QString::fromUtf8(c.script));
            EXPECT_EQ(w->unit(kList).items(), c.items) << c.script;
            EXPECT_EQ(w->unit(kList).selection(), c.selection) << c.script;
        }});
    }
}

TEST(CalculusWindow, AddEmptiesAndFocusesTheOperandAndModifyKeepsIt)
{
    inWindow({[](Win& w) {
        drive(w, QStringLiteral("=4 add"));
        EXPECT_EQ(w->unit(kOperand).text(), QString());
        EXPECT_TRUE(w->unit(kOperand).widget()->hasFocus());
        drive(w, QStringLiteral("s:0 =5 mod"));
        EXPECT_EQ(w->unit(kOperand).text(), QStringLiteral("5"));
    }});
}

TEST(CalculusWindow, FunctionModeSwitchesTheSampleGroupOff)
{
    inWindow({[](Win& w) {
        drive(w, QStringLiteral("func"));
        EXPECT_FALSE(w->unit(kGroup).enabled());
        EXPECT_FALSE(w->unit(QStringLiteral("添加超级按钮")).widget()->isEnabled());
        EXPECT_FALSE(w->unit(kList).widget()->isEnabled());
        drive(w, QStringLiteral("disc"));
        EXPECT_TRUE(w->unit(kGroup).enabled());
        EXPECT_TRUE(w->unit(QStringLiteral("添加超级按钮")).widget()->isEnabled());
    }});
}

TEST(CalculusWindow, IntegrationResultsAndRefusals)
{
    const QString samples = QStringLiteral("=0 add =1 add =4 add ");
    const struct {
        QString script;
        QString result;
    } cases[] = {
        // Trapezoid rule over the samples 0 1 4: h (0/2 + 1 + 4/2).
        {samples + "h=1 lo=0 hi=2 int", "3"},
        {samples + "h=0.5 lo=0 hi=2 int", "1.5"},
        {samples + "h=1 lo=1 hi=2 int", "2.5"},
        {samples + "h=1 lo=2 hi=0 int", "-3"},
        {samples + "h=1 lo=1 hi=1 int", "0"},
        {samples + "h=1 lo=3.00000005 hi=0 int", ""}, // index 3 is past the samples
        {samples + "h=1 lo=2.00000005 hi=0 int", "-3"},
        {samples + "h=1 lo=0 hi=3 int", ""},
        {"h=1 lo=0 hi=0 int", ""}, // no samples at all
        // Refusals, the lower limit first; the interval is not tested here.
        {samples + "h=1 lo=1.5 hi=2 int", kLowerRefusal},
        {samples + "h=1 lo=-1 hi=2.5 int", kLowerRefusal},
        {samples + "h=1 lo=2.99999995 hi=2 int", kLowerRefusal},
        {samples + "h=1 lo=0 hi=2.5 int", kUpperRefusal},
        {samples + "h=1 lo=0 hi=-1 int", kUpperRefusal},
        {samples + "h=-0.5 lo=0 hi=2 int", "-1.5"},
        // Between limits: the interval must be whole, the limits need not be, the samples are
        // not used.
        {samples + "func h=0.5 lo=0 hi=1 int", kIntervalRefusal},
        {samples + "func h=-1 lo=0 hi=1 int", kIntervalRefusal},
        {"func h=0 lo=0 hi=1 int", ""},
        {"func h=1 lo=1 hi=1 int", "0"},
        // Every new 计  算 replaces what the box held, also by a refusal or by nothing.
        {samples + "h=1 lo=0 hi=2 int lo=0.5 int", kLowerRefusal},
        {samples + "h=1 lo=0 hi=2 int hi=9 int", ""},
    };
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, c.script);
            EXPECT_EQ(resultOf(w), c.result) << c.script.toStdString();
        }});
    }
}

TEST(CalculusWindow, FunctionIntegrationOfTheExponential)
{
    const double e = std::numbers::e;
    const struct {
        const char* script;
        double exact, tolerance;
    } cases[] = {
        {"func h=10 lo=0 hi=1 int", e - 1, 1e-6},
        {"func h=2000 lo=0.5 hi=2.5 int", std::exp(2.5) - std::exp(0.5), 1e-11},
        {"func h=2000 lo=1 hi=0 int", 1 - e, 1e-12},
        // One Simpson panel: (f(0) + 4 f(1/2) + f(1)) / 6.
        {"func h=1 lo=0 hi=1 int", (1 + 4 * std::exp(0.5) + e) / 6, 1e-13},
    };
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, QStringLiteral("=5 add ") + QString::fromUtf8(c.script));
            EXPECT_NEAR(yz::textToNumber(resultOf(w)), c.exact, c.tolerance) << c.script;
        }});
    }
}

TEST(CalculusWindow, DifferentialEquationFromTheSixBoxes)
{
    // y' = y through (x0, y0): y = y0 e^(x - x0). The boxes sit on screen in another order
    // than the solver takes them, so a crossed wire changes these values or empties the box.
    const struct {
        const char* script;
        double exact; // NaN: the box stays empty
    } cases[] = {
        {"x0=0 y0=1 x=1 h0=0.1 hmin=1e-6 tol=1e-9 ode", std::numbers::e},
        {"x0=1 y0=3 x=2.5 h0=0.05 hmin=1e-7 tol=1e-10 ode", 3 * std::exp(1.5)},
        {"x0=2 y0=1 x=0 h0=0.1 hmin=1e-6 tol=1e-9 ode", std::exp(-2)},
        {"x0=1 y0=7 x=1 h0=0.1 hmin=0.1 tol=1e-3 ode", 7},
        // Refused before the solver: the initial step below the minimum.
        {"x0=0 y0=1 x=1 h0=0.1 hmin=0.2 tol=1e-9 ode", NAN},
        // Failures of the solver: no tolerance, no step, a step that has to underflow.
        {"x0=0 y0=1 x=1 h0=0.1 hmin=1e-6 tol=0 ode", NAN},
        {"x0=0 y0=1 x=1 h0=0 hmin=0 tol=1e-6 ode", NAN},
        {"x0=0 y0=1 x=1 h0=0.1 hmin=0.1 tol=1e-300 ode", NAN},
        {"ode", NAN},
        // A failure empties what the box held.
        {"x0=0 y0=1 x=1 h0=0.1 hmin=1e-6 tol=1e-9 ode tol=0 ode", NAN},
    };
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, QString::fromUtf8(c.script));
            if (std::isnan(c.exact))
                EXPECT_EQ(resultOf(w), QString()) << c.script;
            else
                EXPECT_NEAR(yz::textToNumber(resultOf(w)), c.exact, 1e-6 * c.exact)
                    << c.script << " " << resultOf(w).toStdString();
        }});
    }
}

TEST(CalculusWindow, HelpShowsItsTextAndCloseReturnsToTheCalculator)
{
    CalcRun r;
    r.h.onWindow(kWindow, [](Win& w) {
        drive(w, QStringLiteral("help close"));
        EXPECT_FALSE(w);
    });
    EXPECT_EQ(r.run(QStringLiteral("3 微积分 4"), [](Win& c) { EXPECT_EQ(displayOf(c), QStringLiteral("34")); }), 0);
    const auto& started = r.h.processes().started;
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].args.size(), 1);
    EXPECT_EQ(yz::readTextFile(started[0].args[0]), calculusHelpText());
    QFile::remove(started[0].args[0]);
    const QString help = calculusHelpText();
    EXPECT_EQ(yz::encodeGb18030(help).size(), 1564);
    EXPECT_EQ(help.count(QStringLiteral("\r\n")), 50);
    EXPECT_FALSE(help.endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(help.startsWith(QStringLiteral("--------- 微积分 --------\r\n\r\n离散化数值积分:\r\n")));
}

} // namespace
} // namespace yz::calc::test
