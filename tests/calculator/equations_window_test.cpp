// The equations-and-statistics window driven through its units: the value lists and their
// target rule, the solve, the statistics array, every message, and what outlives the window.
#include "calcdriver.h"

#include "calculator/equationswindow.h"
#include "core/numtext.h"
#include "core/textcodec.h"

namespace yz::calc::test {
namespace {

using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

const QString kWindow = QStringLiteral("EquationsStatisticsWindow");
const QString kFirst = QStringLiteral("联立方程第一维列表框");
const QString kSecond = QStringLiteral("联立方程第二维列表框");
const QString kVector = QStringLiteral("x变量系数列表框");
const QString kOperand = QStringLiteral("联立方程操作值编辑框");
const QString kResult = QStringLiteral("结果值编辑框");
const QString kRows = QStringLiteral("概要统计第一维列表框");
const QString kValues = QStringLiteral("概要统计第二维列表框");
const QString kStatOperand = QStringLiteral("操作值编辑框");

// Replaces a box's text as the user does: select all, then type.
void retype(Win& w, const QString& box, const QString& text)
{
    auto u = w.unit(box);
    u.key(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        u.key(Qt::Key_Delete);
    else
        u.type(text);
}

// Words: "y", "x" click the radios; "f1", "f2" put the focus into an array list (as a click
// does); "=TEXT" retypes the operand box; "add", "mod", "del", "clr", "calc" click the buttons;
// "s1:i", "s2:i", "sx:i" select item i of a list; "rows=R" "cols=C" retype the dimension boxes,
// "create" and "stat" click 创  建 and the statistics 计 算; "r:i", "v:i" select a row or a
// value; "t=TEXT" retypes the statistics operand; "close" clicks ×.
void drive(Win& w, const QString& script)
{
    const std::map<QString, QString> buttons = {
        {"add", "联立方程添加超级按钮"},
        {"mod", "联立方程修改超级按钮"},
        {"del", "联立方程删除超级按钮"},
        {"clr", "联立方程清空超级按钮"},
        {"calc", "联立方程计算超级按钮"},
        {"create", "创建超级按钮"},
        {"stat", "概要统计计算超级按钮"},
        {"y", "y向量单选框"},
        {"x", "x变量系数单选框"},
        {"close", "关闭按钮"},
        {"help", "帮助按钮"},
    };
    const std::map<QString, QString> lists = {
        {"s1", kFirst}, {"s2", kSecond}, {"sx", kVector}, {"r", kRows}, {"v", kValues}};
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (const auto b = buttons.find(word); b != buttons.end())
            ASSERT_TRUE(w.unit(b->second).click()) << word.toStdString();
        else if (word == QLatin1String("f1") || word == QLatin1String("f2"))
            ASSERT_TRUE(w.unit(word == QLatin1String("f1") ? kFirst : kSecond).focus());
        else if (word.startsWith(QLatin1Char('=')))
            retype(w, kOperand, word.mid(1));
        else if (word.startsWith(QLatin1String("rows=")))
            retype(w, QStringLiteral("第一维编辑框"), word.mid(5));
        else if (word.startsWith(QLatin1String("cols=")))
            retype(w, QStringLiteral("第二维编辑框"), word.mid(5));
        else if (word.startsWith(QLatin1String("t=")))
            retype(w, kStatOperand, word.mid(2));
        else if (const auto l = lists.find(word.section(QLatin1Char(':'), 0, 0));
                 l != lists.end() && word.contains(':'))
            ASSERT_TRUE(w.unit(l->second).select(word.section(QLatin1Char(':'), 1).toInt())) << word.toStdString();
        else
            FAIL() << "unknown word " << word.toStdString();
    }
}

QStringList itemsOf(Win& w, const QString& list)
{
    return w->unit(list).items();
}
QString resultOf(Win& w)
{
    return w->unit(kResult).text();
}
// What the result box shows for a text the program writes into it.
QString shown(const QString& text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// One run: the window opened by `launcher` once per entry of `acts`, each act inside it.
// `messages` are answered in order.
void inWindow(const std::vector<std::function<void(Win&)>>& acts, const QStringList& messages = {},
    const QString& launcher = QStringLiteral("联立方程"))
{
    CalcRun r;
    QString script;
    for (const auto& act : acts) {
        r.h.onWindow(kWindow, [act](Win& w) {
            act(w);
            if (w)
                w.unit(QStringLiteral("关闭按钮")).click();
        });
        script += launcher + QLatin1Char(' ');
    }
    for (const QString& m : messages) {
        const Icon icon = m == zeroDimensionMessage() ? Icon::Warning : Icon::None;
        r.h.answer(msg(m, Buttons::Ok, icon).noTitle(), Answer::Ok);
    }
    EXPECT_EQ(r.run(script), 0);
}

// ---------------------------------------------------------------- the start state

TEST(EquationsStatisticsWindow, BothLaunchersOpenTheSameStartState)
{
    for (const QString& launcher : {QStringLiteral("联立方程"), QStringLiteral("概要统计")}) {
        bool seen = false;
        inWindow({[&](Win& w) {
            seen = true;
            EXPECT_TRUE(w->modal());
            EXPECT_EQ(w->clientWidth(), 567);
            EXPECT_EQ(w->clientHeight(), 344);
            EXPECT_TRUE(w->unit(QStringLiteral("y向量单选框")).checked());
            EXPECT_FALSE(w->unit(QStringLiteral("x变量系数单选框")).checked());
            for (const QString& l : {kFirst, kSecond, kVector, kRows, kValues})
                EXPECT_EQ(w->unit(l).count(), 0) << l.toStdString();
            EXPECT_EQ(resultOf(w), equationsNoteText());
            EXPECT_EQ(w->unit(QStringLiteral("创建超级按钮")).caption(), QStringLiteral("创  建"));
            EXPECT_EQ(w->unit(QStringLiteral("透明标签11")).caption(), QStringLiteral("第一维     第二维"));
            // No array list took the focus on its own.
            EXPECT_EQ(globals().gEquationFirstListActive, 0);
        }},
            {}, launcher);
        EXPECT_TRUE(seen) << launcher.toStdString();
    }
}

// ---------------------------------------------------------------- the value lists

TEST(EquationsStatisticsWindow, EditButtonsActOnTheTargetList)
{
    const struct {
        const char* script;
        QStringList first, second, vector;
    } cases[] = {
        // Neither array list ever had the focus: the second one is the target.
        {"=5 add", {}, {"5"}, {}},
        {"f1 =5 add =6 add f2 =7 add", {"5", "6"}, {"7"}, {}},
        // The vector radio wins over the focus.
        {"f1 x =1 add =2.5 add", {}, {}, {"1", "2.5"}},
        {"x =1 add y =2 add", {}, {"2"}, {"1"}},
        // Texts that are no number add 0; the number's own text goes in.
        {"f1 =abc add =1e2 add =-0 add", {"0", "100", "0"}, {}, {}},
        // 修 改 keeps only the whole part, toward zero.
        {"f1 =1 add =9 add s1:0 =2.5 mod", {"2", "9"}, {}, {}},
        {"f1 =1 add =9 add s1:1 =-2.5 mod", {"1", "-2"}, {}, {}},
        {"f1 =1 add s1:0 =-0.5 mod", {"0"}, {}, {}},
        // 删 除 takes the selected item and selects the last one; with nothing selected it
        // deletes nothing.
        {"f1 =1 add =2 add =3 add s1:1 del", {"1", "3"}, {}, {}},
        {"f1 =1 add del del", {}, {}, {}},
        // 清 空 empties the target list only.
        {"f1 =1 add f2 =2 add =3 add clr", {"1"}, {}, {}},
        {"x =1 add f1 =2 add clr", {}, {}, {}},
    };
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, QString::fromUtf8(c.script));
            EXPECT_EQ(itemsOf(w, kFirst), c.first) << c.script;
            EXPECT_EQ(itemsOf(w, kSecond), c.second) << c.script;
            EXPECT_EQ(itemsOf(w, kVector), c.vector) << c.script;
        }});
    }
}

TEST(EquationsStatisticsWindow, AddSelectsTheNewItemAndEmptiesAndFocusesTheOperand)
{
    inWindow({[](Win& w) {
        drive(w, QStringLiteral("f1 =1 add =2 add s1:0 =7"));
        // 修 改 leaves the operand and the focus alone.
        drive(w, QStringLiteral("mod"));
        EXPECT_EQ(w->unit(kOperand).text(), QStringLiteral("7"));
        drive(w, QStringLiteral("add"));
        EXPECT_EQ(itemsOf(w, kFirst), (QStringList{"7", "2", "7"}));
        EXPECT_EQ(w->unit(kFirst).selection(), 2);
        EXPECT_EQ(w->unit(kOperand).text(), QString());
        EXPECT_TRUE(w->unit(kOperand).widget()->hasFocus());
        drive(w, QStringLiteral("s1:0 del"));
        EXPECT_EQ(w->unit(kFirst).selection(), 1);
    }});
}

TEST(EquationsStatisticsWindow, FullListsRefuseTheNextItemWithTheSameMessage)
{
    const struct {
        const char* select;
        int cap;
        QString list;
    } cases[] = {{"x", 25, kVector}, {"f1", 50, kFirst}, {"f2", 50, kSecond}};
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, QString::fromUtf8(c.select));
            for (int i = 1; i <= c.cap; ++i)
                drive(w, QStringLiteral("=%1 add").arg(i));
            drive(w, QStringLiteral("=99 add"));
            EXPECT_EQ(w->unit(c.list).count(), c.cap) << c.select;
            EXPECT_EQ(w->unit(c.list).itemText(c.cap - 1), QString::number(c.cap));
            EXPECT_EQ(w->unit(kOperand).text(), QStringLiteral("99"));
        }},
            {listFullMessage()});
    }
}

// ---------------------------------------------------------------- the solve

TEST(EquationsStatisticsWindow, SolveWritesTheResultOrNothing)
{
    const QString twoByTwo = QStringLiteral("x变量解：\r\n0.8\r\n1.4\r\n\r\nx变量系数逆阵：\r\n0.6  -0.2  \r\n\r\n"
                                            "-0.2  0.4  \r\n\r\nx矩阵行列式：5\r\n");
    const struct {
        const char* script;
        QString result; // what the box holds afterwards
        QStringList messages;
    } cases[] = {
        // Columns (2, 1) and (1, 3), vector (3, 5): 2a + b = 3, a + 3b = 5.
        {"f1 =2 add =1 add f2 =1 add =3 add x =3 add =5 add calc", twoByTwo, {}},
        // The same system again after a failed one: the box takes every new result.
        {"f1 =2 add =1 add f2 =1 add =3 add calc x =3 add =5 add calc", twoByTwo, {}},
        // A vector too short for the system, or none: the box is emptied.
        {"f1 =2 add =1 add f2 =1 add =3 add x =3 add calc", QString(), {}},
        {"f1 =2 add =1 add f2 =1 add =3 add calc", QString(), {}},
        // The third column of a 3 x 3 array stays 0: singular.
        {"f1 =1 add =2 add =3 add f2 =4 add =5 add =7 add x =1 add =2 add =3 add calc", QString(), {}},
        // One item each: a 1 x 1 array has no second column.
        {"f1 =4 add f2 =1 add x =8 add calc", QString(), {}},
        // Singular 2 x 2.
        {"f1 =1 add =2 add f2 =2 add =4 add x =1 add =1 add calc", QString(), {}},
        // Both array lists empty: nothing happens.
        {"x =1 add =2 add calc", equationsNoteText(), {}},
        // Unequal counts: the message, and the box keeps what it had.
        {"f1 =1 add =2 add =3 add f2 =1 add =2 add x =1 add =2 add calc", equationsNoteText(),
            {unequalColumnsMessage()}},
        {"f1 =1 add calc", equationsNoteText(), {unequalColumnsMessage()}},
    };
    for (const auto& c : cases) {
        inWindow({[&](Win& w) {
            drive(w, QString::fromUtf8(c.script));
            EXPECT_EQ(resultOf(w), shown(c.result)) << c.script;
        }},
            c.messages);
    }
}

// ---------------------------------------------------------------- the statistics array

TEST(EquationsStatisticsWindow, CreateListsTheRowsAndShowsRowOne)
{
    inWindow({[](Win& w) {
        drive(w, QStringLiteral("rows=3 cols=2 create"));
        EXPECT_EQ(itemsOf(w, kRows), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(w->unit(kRows).selection(), 0);
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"0", "0"}));
        EXPECT_EQ(w->unit(kValues).selection(), 0);
        EXPECT_EQ(w->unit(kStatOperand).text(), QString());
        EXPECT_EQ(globals().gStatRows, 3);
        EXPECT_EQ(globals().gStatCols, 2);
        EXPECT_EQ(globals().gStatMatrix, DoubleArray(3, 2));
        // Dimensions keep only their whole part.
        drive(w, QStringLiteral("rows=2.9 cols=1.5 create"));
        EXPECT_EQ(itemsOf(w, kRows), (QStringList{"1", "2"}));
        EXPECT_EQ(globals().gStatMatrix, DoubleArray(2, 1));
        // The largest arrays are taken whole.
        drive(w, QStringLiteral("rows=1000 cols=1000 create"));
        EXPECT_EQ(w->unit(kRows).count(), 1000);
        EXPECT_EQ(w->unit(kValues).count(), 1000);
        EXPECT_EQ(globals().gStatMatrix, DoubleArray(1000, 1000));
    }});
}

TEST(EquationsStatisticsWindow, TypedValuesGoIntoTheSelectedElement)
{
    inWindow({[](Win& w) {
        drive(w, QStringLiteral("rows=2 cols=3 create r:1 v:2"));
        // Selecting a value only copies its text into the box.
        EXPECT_EQ(w->unit(kStatOperand).text(), QStringLiteral("0"));
        drive(w, QStringLiteral("t=7"));
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"0", "0", "7"}));
        EXPECT_EQ(globals().gStatMatrix.at(1, 2), 7.0);
        // The list shows the text as typed; the element takes its number.
        drive(w, QStringLiteral("v:0 t=1e1"));
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"1e1", "0", "7"}));
        EXPECT_EQ(globals().gStatMatrix.at(1, 0), 10.0);
        drive(w, QStringLiteral("v:1 t=-"));
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"1e1", "-", "7"}));
        EXPECT_EQ(globals().gStatMatrix.at(1, 1), 0.0);
        // Back to row 1: its own values, the box untouched.
        drive(w, QStringLiteral("r:0"));
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"0", "0", "0"}));
        EXPECT_EQ(w->unit(kStatOperand).text(), QStringLiteral("-"));
        drive(w, QStringLiteral("r:1"));
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"10", "0", "7"}));
        EXPECT_EQ(globals().gStatMatrix.values, (std::vector<double>{0, 0, 0, 10, 0, 7}));
    }});
}

TEST(EquationsStatisticsWindow, RefusedDimensionsChangeNothing)
{
    const char* refused[][2] = {{"0", "2"}, {"3", "0"}, {"", ""}, {"abc", "2"}, {"-2", "2"}, {"2", "0.9"}, {"1e7", "1"},
        {"1", "100001"}, {"1000", "1001"}, {"1e300", "1e300"}};
    QStringList messages;
    for (std::size_t i = 0; i < std::size(refused); ++i)
        messages << zeroDimensionMessage();
    inWindow({[&](Win& w) {
        drive(w, QStringLiteral("rows=2 cols=2 create r:1 v:1 t=5"));
        for (const auto& d : refused) {
            drive(w, QStringLiteral("rows=%1 cols=%2 create").arg(QString::fromUtf8(d[0]), QString::fromUtf8(d[1])));
            EXPECT_EQ(globals().gStatRows, 2) << d[0] << " " << d[1];
            EXPECT_EQ(globals().gStatCols, 2);
            EXPECT_EQ(globals().gStatMatrix.values, (std::vector<double>{0, 0, 0, 5}));
            EXPECT_EQ(itemsOf(w, kRows), (QStringList{"1", "2"}));
        }
        // The old array is still there to pick from.
        drive(w, QStringLiteral("r:0 r:1"));
        EXPECT_EQ(itemsOf(w, kValues), (QStringList{"0", "5"}));
    }},
        messages);
}

TEST(EquationsStatisticsWindow, StatisticsOfATypedSample)
{
    inWindow({[](Win& w) {
        // Before any 创  建 the box keeps its note.
        drive(w, QStringLiteral("stat"));
        EXPECT_EQ(resultOf(w), equationsNoteText());
        // Row 1: 3 1 2 -> mean 2, sample variance 1, standard error 1/sqrt(3).
        // Row 2: 5 5 -1 -> mean 3, variance (4 + 4 + 16) / 2 = 12, mode 5.
        drive(w, QStringLiteral("rows=2 cols=3 create t=3 v:1 t=1 v:2 t=2 r:1 t=5 v:1 t=5 v:2 t=-1 stat"));
        EXPECT_EQ(resultOf(w),
            shown(QStringLiteral("最小值:\r\n1\r\n-1\r\n"
                                 "\r\n最大值:\r\n3\r\n5\r\n"
                                 "\r\n范围值:\r\n2\r\n6\r\n"
                                 "\r\n中值:\r\n2\r\n5\r\n"
                                 "\r\n平均值:\r\n2\r\n3\r\n"
                                 "\r\n方差值:\r\n1\r\n12\r\n"
                                 "\r\n标准偏差值:\r\n1\r\n3.46410161513775\r\n"
                                 "\r\n标准误差值:\r\n0.577350269189626\r\n2\r\n"
                                 "\r\n众数值:\r\n1\r\n5\r\n")));
    }});
}

TEST(EquationsStatisticsWindow, StatisticsOfOneColumnRowsShowNoSpread)
{
    inWindow({[](Win& w) {
        drive(w, QStringLiteral("rows=2 cols=1 create t=4 r:1 t=-3 stat"));
        const QStringList lines = resultOf(w).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 9 * 3 + 8 + 1);
        EXPECT_EQ(lines.mid(20, 3), (QStringList{"方差值:", "0", "0"}));
        EXPECT_EQ(lines.mid(24, 3), (QStringList{"标准偏差值:", "0", "0"}));
        EXPECT_EQ(lines.mid(1, 2), (QStringList{"4", "-3"}));
    }});
}

// ---------------------------------------------------------------- what outlives the window

TEST(EquationsStatisticsWindow, FocusFlagAndStatisticsArrayOutliveTheWindow)
{
    inWindow({[](Win& w) { drive(w, QStringLiteral("f1 =9 add rows=1 cols=2 create t=4 v:1 t=6")); },
                 [](Win& w) {
                     // The lists come back empty, the note too.
                     for (const QString& l : {kFirst, kSecond, kVector, kRows, kValues})
                         EXPECT_EQ(w->unit(l).count(), 0) << l.toStdString();
                     EXPECT_EQ(resultOf(w), equationsNoteText());
                     // The first list had the focus last: it is still the target.
                     drive(w, QStringLiteral("=5 add"));
                     EXPECT_EQ(itemsOf(w, kFirst), (QStringList{"5"}));
                     EXPECT_EQ(itemsOf(w, kSecond), QStringList());
                     // The array of the last 创  建 is summarized although nothing lists it.
                     drive(w, QStringLiteral("stat"));
                     EXPECT_TRUE(resultOf(w).startsWith(QStringLiteral("最小值:\n4\n\n最大值:\n6\n")))
                         << resultOf(w).toStdString();
                 }},
        {}, QStringLiteral("概要统计"));
}

// ---------------------------------------------------------------- title strip

TEST(EquationsStatisticsWindow, HelpShowsItsTextAndCloseReturnsToTheCalculator)
{
    CalcRun r;
    r.h.onWindow(kWindow, [](Win& w) {
        drive(w, QStringLiteral("help close"));
        EXPECT_FALSE(w);
    });
    EXPECT_EQ(r.run(QStringLiteral("1 联立方程 2"), [](Win& c) { EXPECT_EQ(displayOf(c), QStringLiteral("12")); }), 0);
    const auto& started = r.h.processes().started;
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].args.size(), 1);
    EXPECT_EQ(yz::readTextFile(started[0].args[0]), equationsStatisticsHelpText());
    QFile::remove(started[0].args[0]);
    const QString help = equationsStatisticsHelpText();
    EXPECT_EQ(yz::encodeGb18030(help).size(), 1029);
    EXPECT_EQ(help.count(QStringLiteral("\r\n")), 22);
    EXPECT_TRUE(help.startsWith(QString(24, QLatin1Char(' ')) + QStringLiteral("联立方程       \r\n")));
}

} // namespace
} // namespace yz::calc::test
