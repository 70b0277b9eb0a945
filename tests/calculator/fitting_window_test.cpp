// ExpressionFittingWindow driven through its units: the expression integral with its two
// refusals, the three fitting modes with their texts, the two-list layout and the list targets.
#include "calcdriver.h"

#include "calculator/fittingwindow.h"
#include "core/numtext.h"
#include "core/textcodec.h"
#include "gui/runtime.h"

#include <cmath>

namespace yz::calc::test {
namespace {

using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

// The window name the harness matches in onWindow; the helper below and the reopen test both hook
// the fitting window by it.
const QString kWindow = QStringLiteral("ExpressionFittingWindow");

// Opens the window by the given launcher, lets `act` work in it and closes it by its "×"; the
// warnings the act should raise are answered in order.
void inFittingWindow(CalcRun& r, std::function<void(Win&)> act, const QStringList& warnings = {},
    const QString& launcher = QStringLiteral("曲线拟合"))
{
    // The callback runs when the window opens: the act first, then the "×" click, so every check
    // in the act sees the window still open.
    r.h.onWindow(kWindow, [act](Win& f) {
        act(f);
        f.unit(QStringLiteral("关闭按钮")).click();
    });
    // One Ok answer is queued for each expected warning before the run starts. The list must match
    // the warnings the act raises, one for one and in order. For example,
    // IntegralRefusalsKeepTheLastResult passes five.
    for (const QString& m : warnings)
        r.h.answer(msg(m, Buttons::Ok, Icon::Warning).noTitle(), Answer::Ok);
    // The launcher text is played in the calculator window, and that is what opens the fitting
    // window and fires the callback above.
    EXPECT_EQ(r.run(launcher), 0);
}

// Each value is typed into the independent-variable box and then added. The list that takes it is
// whichever is the current target (gFitXListActive), not always the x list. The box is empty again
// after 添加, so the next value is typed into an empty box.
void addValues(Win& f, const QStringList& values)
{
    for (const QString& v : values) {
        f.unit(QStringLiteral("独立变量观察值编辑框")).type(v);
        f.unit(QStringLiteral("二乘曲线拟合添加超级按钮")).click();
    }
}

// The result box is a multi-line box: it shows each CR LF of a text as one line break.
QString fitResult(Win& f)
{
    // The box hands back its lines joined by '\n'. Turning each one into CR LF makes the text
    // comparable with the fitter's own output, e.g. "方程系数：\r\n0\r\n-0.5\r\n…".
    return f->unit(QStringLiteral("曲线拟合结果值编辑框")).text().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Returns the unit's geometry as one rectangle, so a whole layout position compares in one check,
// e.g. QRect(206, 62, 235, 120).
QRect placeOf(Win& f, const char* unit)
{
    const yz::gui::Unit& u = f->unit(QString::fromUtf8(unit));
    return QRect(u.left(), u.top(), u.width(), u.height());
}

// Both launchers must give the same fresh state. The window is modal with a 466×348 client area,
// the x list is the target, the layout is single-list and least squares is checked.
TEST(ExpressionFittingWindow, BothLaunchersOpenTheSameFormState)
{
    for (const char* launcher : {"算式解析", "曲线拟合"}) {
        SCOPED_TRACE(launcher);
        CalcRun r;
        inFittingWindow(
            r,
            [](Win& f) {
                EXPECT_TRUE(f->modal());
                EXPECT_EQ(f->clientWidth(), 466);
                EXPECT_EQ(f->clientHeight(), 348);
                // 1 makes the x list take the list buttons; ListButtonsFollowTheFocusedList shows
                // it dropping to 0 when the y list gets focus.
                EXPECT_EQ(globals().gFitXListActive, 1);
                EXPECT_EQ(globals().gFitTwoListLayout, 0);
                EXPECT_TRUE(f->unit(QStringLiteral("二乘曲线拟合单选框")).checked());
                EXPECT_FALSE(f->unit(QStringLiteral("y值列表框")).visible());
                EXPECT_FALSE(f->unit(QStringLiteral("y值透明标签")).visible());
                EXPECT_EQ(f->unit(QStringLiteral("透明标签")).caption(), QStringLiteral("独立变量观察值↓"));
                // On first opening the box stands at x 206. After a two-list layout is taken down
                // it stands at 207 (see TwoListLayoutComesAndGoes).
                EXPECT_EQ(placeOf(f, "曲线拟合结果值编辑框"), QRect(206, 62, 235, 120));
            },
            {}, QString::fromUtf8(launcher));
    }
}

// Each row is typed into the four boxes. The shown text is the number, or 解析失败 when the integrator
// refuses the expression. For example, x^3-x from 0 to 2 gives 4 - 2 = 2.
TEST(ExpressionFittingWindow, IntegralsOfTypedExpressions)
{
    const struct {
        const char* expression;
        const char* upper;
        const char* lower;
        const char* bound;
        const char* shown;
    } cases[] = {
        {"x^2", "3", "0", "0.001", "9"},
        {"3*x^2+2*x+1", "2", "1", "0.0001", "11"},
        {"x^3-x", "2", "0", "0.0000002", "2"},
        {"x", "0", "2", "0.001", "-2"},
        {"x", "1", "1", "0.001", "0"},
        {"2x", "1", "0", "0.001", "解析失败"},
        {"   ", "1", "0", "0.001", "解析失败"},
        {"1/0", "1", "0", "0.001", "解析失败"},
        {"1/x", "1", "0", "0.001", "解析失败"},
        {"sin(x", "1", "0", "0.001", "解析失败"},
    };
    CalcRun r;
    inFittingWindow(r, [&](Win& f) {
        for (const auto& c : cases) {
            // The boxes are emptied without typing, so each case's typed text becomes the box's
            // whole content and nothing is left over from the row before.
            for (const char* box : {"计算表达式编辑框", "积分上限编辑框", "积分下限编辑框", "误差编辑框"})
                f->unit(QString::fromUtf8(box)).setText(QString());
            f.unit(QStringLiteral("计算表达式编辑框")).type(QString::fromUtf8(c.expression));
            f.unit(QStringLiteral("积分上限编辑框")).type(QString::fromUtf8(c.upper));
            f.unit(QStringLiteral("积分下限编辑框")).type(QString::fromUtf8(c.lower));
            f.unit(QStringLiteral("误差编辑框")).type(QString::fromUtf8(c.bound));
            f.unit(QStringLiteral("算式解析超级按钮")).click();
            EXPECT_EQ(f->unit(QStringLiteral("结果编辑框")).text(), QString::fromUtf8(c.shown)) << c.expression;
        }
    });
}

// The lower-limit box is never filled, yet 2*x up to 1 shows 1. Since 1 - a² = 1 only for a = 0,
// an empty lower limit counts as 0.
TEST(ExpressionFittingWindow, IntegralRefusalsKeepTheLastResult)
{
    CalcRun r;
    inFittingWindow(r,
        [](Win& f) {
            f.unit(QStringLiteral("积分上限编辑框")).type(QStringLiteral("1"));
            f.unit(QStringLiteral("误差编辑框")).type(QStringLiteral("0.01"));
            // With no expression this raises the first queued warning and leaves the result box as
            // it was.
            f.unit(QStringLiteral("算式解析超级按钮")).click(); // no expression
            f.unit(QStringLiteral("计算表达式编辑框")).type(QStringLiteral("2*x"));
            f.unit(QStringLiteral("算式解析超级按钮")).click();
            EXPECT_EQ(f->unit(QStringLiteral("结果编辑框")).text(), QStringLiteral("1"));
            // 0.0000001 draws the same warning as 0 and -1, while 0.0000002 computes in
            // IntegralsOfTypedExpressions. Each refusal leaves the earlier "1" in place.
            for (const char* bound : {"0.0000001", "0", "-1"}) {
                f->unit(QStringLiteral("误差编辑框")).setText(QString());
                f.unit(QStringLiteral("误差编辑框")).type(QString::fromUtf8(bound));
                f.unit(QStringLiteral("算式解析超级按钮")).click();
                EXPECT_EQ(f->unit(QStringLiteral("结果编辑框")).text(), QStringLiteral("1")) << bound;
            }
            // An empty bound raises the fifth and last queued warning, the same text as a bound
            // that is too small.
            f->unit(QStringLiteral("误差编辑框")).setText(QString()); // no number at all
            f.unit(QStringLiteral("算式解析超级按钮")).click();
        },
        {QStringLiteral("没有要解析的计算表达"), QStringLiteral("误差必需大于0"), QStringLiteral("误差必需大于0"),
            QStringLiteral("误差必需大于0"), QStringLiteral("误差必需大于0")});
}

// With both lists empty, every mode shows 运算错误 rather than an empty box.
TEST(ExpressionFittingWindow, NothingToFitShowsTheErrorTextInEveryMode)
{
    CalcRun r;
    inFittingWindow(r, [](Win& f) {
        for (const char* mode : {"二乘曲线拟合单选框", "三次样条插值单选框", "三次多项式方程单选框"}) {
            f.unit(QString::fromUtf8(mode)).click();
            f.unit(QStringLiteral("运算超级按钮")).click();
            EXPECT_EQ(fitResult(f), QStringLiteral("运算错误")) << mode;
        }
        // x values that repeat carry no spline and no coefficient table.
        addValues(f, {QStringLiteral("1"), QStringLiteral("1")});
        // Least squares is left out of this loop: two equal x values still give it a text, flagged
        // singular (LeastSquaresOfTwoEqualXIsSingularAndStillShown).
        for (const char* mode : {"三次样条插值单选框", "三次多项式方程单选框"}) {
            f.unit(QString::fromUtf8(mode)).click();
            f.unit(QStringLiteral("运算超级按钮")).click();
            EXPECT_EQ(fitResult(f), QStringLiteral("运算错误")) << mode;
        }
    });
}

// The blocks of a least-squares text as numbers, by heading.
std::map<QString, std::vector<double>> blocksOf(const QString& text)
{
    // Lines ending in a full-width colon start a new block, blank separator lines are skipped, and
    // every other line is parsed as a number under the latest heading. For example, "r值：\r\n0.9"
    // gives {"r值：": {0.9}}. The final 是否奇异： flag is kept as a number too.
    std::map<QString, std::vector<double>> out;
    QString heading;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.endsWith(QStringLiteral("：")))
            heading = line;
        else if (!line.isEmpty())
            out[heading].push_back(yz::textToNumber(QStringView(line)));
    }
    return out;
}

// The seeded clock makes the drawn dependent values repeatable for this run. The drawn values are
// checked to be whole numbers between 0 and 32767.
TEST(ExpressionFittingWindow, LeastSquaresFitsTheDrawnValues)
{
    CalcRun r;
    r.h.clock().seed(2024);
    inFittingWindow(r, [](Win& f) {
        addValues(f, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        f.unit(QStringLiteral("运算超级按钮")).click();
        const QString first = fitResult(f);
        auto b = blocksOf(first);
        const std::vector<double>& y = b[QStringLiteral("相关变量观察值：")];
        ASSERT_EQ(y.size(), 3u);
        for (double v : y)
            EXPECT_TRUE(v >= 0 && v <= 32767 && v == std::floor(v)) << v;
        // The line through (1, y0), (2, y1), (4, y2) by the normal equations.
        const double xs[] = {1, 2, 4};
        // The x values are 1, 2 and 4, so their mean is 7/3 and sxx = 16/9 + 1/9 + 25/9 = 14/3.
        const double mx = 7.0 / 3, my = (y[0] + y[1] + y[2]) / 3;
        double sxy = 0, sxx = 0;
        for (int i = 0; i < 3; ++i) {
            sxy += (xs[i] - mx) * (y[i] - my);
            sxx += (xs[i] - mx) * (xs[i] - mx);
        }
        const double slope = sxy / sxx, intercept = my - slope * mx;
        const std::vector<double>& c = b[QStringLiteral("多项式系数：")];
        ASSERT_EQ(c.size(), 2u);
        // The tolerance grows with the coefficient's size, because the text carries only the
        // printed digits of a value that may be in the thousands.
        EXPECT_NEAR(c[0], intercept, 1e-9 * (1 + std::abs(intercept)));
        EXPECT_NEAR(c[1], slope, 1e-9 * (1 + std::abs(slope)));
        double sse = 0;
        for (int i = 0; i < 3; ++i) {
            const double e = y[i] - (intercept + slope * xs[i]);
            EXPECT_NEAR(b[QStringLiteral("残差值：")].at(std::size_t(i)), e, 1e-6);
            sse += e * e;
        }
        EXPECT_NEAR(b[QStringLiteral("标准误差：")].at(0), std::sqrt(sse), 1e-6);
        // A straight line has two coefficients, so there are two estimated standard errors.
        EXPECT_EQ(b[QStringLiteral("估计标准误差：")].size(), 2u);
        EXPECT_TRUE(first.endsWith(QStringLiteral("\r\n是否奇异：\r\n0")));

        // A second run draws other dependent values.
        f.unit(QStringLiteral("运算超级按钮")).click();
        // Clicking again draws fresh dependent values from the same source; a repeat of the first
        // draw would fail here.
        EXPECT_NE(blocksOf(fitResult(f))[QStringLiteral("相关变量观察值：")], y);
    });
}

// With only x values, spline mode shows y值:0. This matches the all-zero-table case of
// SplineValueOfTheZeroTableAtADrawnAbscissa.
TEST(ExpressionFittingWindow, SplineAndCubicTableTexts)
{
    CalcRun r;
    inFittingWindow(r, [](Win& f) {
        addValues(f, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        f.unit(QStringLiteral("三次样条插值单选框")).click();
        EXPECT_EQ(f->unit(QStringLiteral("透明标签")).caption(), QStringLiteral("x值 ↓"));
        f.unit(QStringLiteral("运算超级按钮")).click();
        EXPECT_EQ(fitResult(f), QStringLiteral("y值:0"));

        // Points of y = x^3, then five y values of which the first three count.
        f.unit(QStringLiteral("三次多项式方程单选框")).click();
        // Switching to the cubic table mode empties the result box before anything is computed.
        EXPECT_EQ(fitResult(f), QString());
        // Focusing the y list makes it the target, so the five values below go there and the x
        // list keeps 0, 1, 2. Only 0, 1 and 8 count, which gives the y = x^3 table of
        // CurveFitterTest.
        f.unit(QStringLiteral("y值列表框")).focus();
        addValues(f,
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("100"),
                QStringLiteral("5")});
        f.unit(QStringLiteral("运算超级按钮")).click();
        EXPECT_EQ(fitResult(f),
            QStringLiteral("方程系数：\r\n0\r\n-0.5\r\n0\r\n1.5\r\n1\r\n4\r\n4.5\r\n-1.5\r\n"
                           "8\r\n8.5\r\n0\r\n0\r\n"));
    });
}

// Clicking the same radio twice must leave the layout unchanged. The two-list layout puts the
// label and box at x 307, with the box 135 wide; the single-list layout puts them at 207, with the
// box 235 wide.
TEST(ExpressionFittingWindow, TwoListLayoutComesAndGoes)
{
    CalcRun r;
    inFittingWindow(r, [](Win& f) {
        const struct {
            const char* radio;
            bool yShown;
            QRect label, box;
        } steps[] = {
            {"三次多项式方程单选框", true, {307, 40, 55, 19}, {307, 62, 135, 120}},
            {"三次多项式方程单选框", true, {307, 40, 55, 19}, {307, 62, 135, 120}},
            // Taken down, the box stands at the label's edge: one pixel right of the form.
            {"二乘曲线拟合单选框", false, {207, 40, 55, 19}, {207, 62, 235, 120}},
            {"三次多项式方程单选框", true, {307, 40, 55, 19}, {307, 62, 135, 120}},
            {"三次样条插值单选框", false, {207, 40, 55, 19}, {207, 62, 235, 120}},
            {"三次样条插值单选框", false, {207, 40, 55, 19}, {207, 62, 235, 120}},
        };
        // The x list gets "5" and, after the y list is focused, the y list gets "6". The steps
        // below then show that mode changes never touch either list.
        addValues(f, {QStringLiteral("5")});
        f.unit(QStringLiteral("三次多项式方程单选框")).click();
        f.unit(QStringLiteral("y值列表框")).focus();
        addValues(f, {QStringLiteral("6")});
        for (const auto& s : steps) {
            f.unit(QString::fromUtf8(s.radio)).click();
            EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).visible(), s.yShown) << s.radio;
            EXPECT_EQ(f->unit(QStringLiteral("y值透明标签")).visible(), s.yShown) << s.radio;
            EXPECT_EQ(globals().gFitTwoListLayout, s.yShown ? 1 : 0);
            EXPECT_EQ(placeOf(f, "结果值透明标签"), s.label) << s.radio;
            EXPECT_EQ(placeOf(f, "曲线拟合结果值编辑框"), s.box) << s.radio;
            // Mode changes leave both lists alone.
            EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).items(), QStringList{QStringLiteral("6")});
            EXPECT_EQ(f->unit(QStringLiteral("二乘曲线拟合列表框")).items(), QStringList{QStringLiteral("5")});
        }
    });
}

// The first opening ends in polynomial mode. The reopening through the other launcher still starts
// single-list, and spline mode puts the box at 206, not the 207 that follows a two-list layout.
TEST(ExpressionFittingWindow, ReopenedInPolynomialModeShowsTheSingleListLayout)
{
    CalcRun r;
    r.h.onWindow(kWindow, [](Win& f) {
        f.unit(QStringLiteral("三次多项式方程单选框")).click();
        f.unit(QStringLiteral("关闭按钮")).click();
    });
    r.h.onWindow(kWindow, [](Win& f) {
        EXPECT_EQ(globals().gFitTwoListLayout, 0);
        EXPECT_FALSE(f->unit(QStringLiteral("y值列表框")).visible());
        f.unit(QStringLiteral("三次样条插值单选框")).click();
        EXPECT_EQ(placeOf(f, "曲线拟合结果值编辑框"), QRect(206, 62, 235, 120));
        EXPECT_EQ(placeOf(f, "结果值透明标签"), QRect(207, 40, 55, 19));
        f.unit(QStringLiteral("关闭按钮")).click();
    });
    // Both launchers are played in turn. The first opening runs the first callback and the
    // reopening runs the second.
    EXPECT_EQ(r.run(QStringLiteral("曲线拟合 算式解析")), 0);
}

// "1.50" is stored as "1.5", so the list holds the number's text rather than what was typed. After
// 添加 the box is empty and keeps focus.
TEST(ExpressionFittingWindow, ListButtonsFollowTheFocusedList)
{
    CalcRun r;
    inFittingWindow(r, [](Win& f) {
        f.unit(QStringLiteral("三次多项式方程单选框")).click();
        addValues(f, {QStringLiteral("1.50")});
        EXPECT_EQ(f->unit(QStringLiteral("二乘曲线拟合列表框")).items(), QStringList{QStringLiteral("1.5")});
        EXPECT_EQ(f->unit(QStringLiteral("独立变量观察值编辑框")).text(), QString());
        EXPECT_TRUE(f->unit(QStringLiteral("独立变量观察值编辑框")).widget()->hasFocus());

        f.unit(QStringLiteral("y值列表框")).focus();
        EXPECT_EQ(globals().gFitXListActive, 0);
        addValues(f, {QStringLiteral("2"), QStringLiteral("3")});
        EXPECT_EQ(
            f->unit(QStringLiteral("y值列表框")).items(), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        // The selection does not move with 添加; 删除 with none selected only selects the last.
        EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).selection(), -1);
        f.unit(QStringLiteral("二乘曲线拟合删除超级按钮")).click();
        EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).items().size(), 2);
        EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).selection(), 1);
        f.unit(QStringLiteral("独立变量观察值编辑框")).type(QStringLiteral("-4"));
        f.unit(QStringLiteral("二乘曲线拟合修改超级按钮")).click();
        EXPECT_EQ(
            f->unit(QStringLiteral("y值列表框")).items(), (QStringList{QStringLiteral("2"), QStringLiteral("-4")}));
        f.unit(QStringLiteral("二乘曲线拟合删除超级按钮")).click();
        EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).items(), QStringList{QStringLiteral("2")});

        f.unit(QStringLiteral("二乘曲线拟合列表框")).focus();
        EXPECT_EQ(globals().gFitXListActive, 1);
        // 清空 clears only the target list; the y list keeps "2".
        f.unit(QStringLiteral("二乘曲线拟合清空超级按钮")).click();
        EXPECT_EQ(f->unit(QStringLiteral("二乘曲线拟合列表框")).count(), 0);
        EXPECT_EQ(f->unit(QStringLiteral("y值列表框")).items(), QStringList{QStringLiteral("2")});

        // A mode radio makes the x list the target again.
        f.unit(QStringLiteral("y值列表框")).focus();
        // Any mode radio makes the x list the target again, even right after the y list was
        // focused.
        f.unit(QStringLiteral("三次多项式方程单选框")).click();
        EXPECT_EQ(globals().gFitXListActive, 1);
    });
}

TEST(ExpressionFittingWindow, HelpOpensItsOwnText)
{
    CalcRun r;
    inFittingWindow(r, [](Win& f) { f.unit(QStringLiteral("帮助按钮")).click(); });
    // Help starts exactly one viewer process, with the help file as its first argument. The file
    // is removed once its text has been checked.
    ASSERT_EQ(r.h.processes().started.size(), 1u);
    const QString file = r.h.processes().started[0].args.value(0);
    EXPECT_EQ(yz::readTextFile(file), expressionFittingHelpText());
    QFile::remove(file);
    // The help text separates its 38 lines with CR LF, so splitting on CR LF gives one entry per
    // line.
    const QStringList lines = expressionFittingHelpText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 38);
    EXPECT_EQ(
        lines[2], QStringLiteral("      支持各种复杂的积分表达式，可含任何数学函数，如 3*exp(x)*tan(x)/(8+log(x))。"));
    EXPECT_EQ(lines[37], QStringLiteral("    5.结果值：程序输出拟合后的结果"));
}

} // namespace
} // namespace yz::calc::test
