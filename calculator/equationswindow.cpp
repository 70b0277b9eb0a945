/*
 * Builds the equations-and-statistics window and binds its handlers. The left group keeps three
 * lists of numbers edited through one operand box. Which list an edit button acts on is chosen at
 * each click from the x-vector radio and a program-wide flag that the two array lists set when
 * they get the focus. Solving reads the lists into an n×n array and a vector and writes
 * EquationSolver's text to the shared result box. The right group creates a program-wide array
 * from two typed dimensions, shows one row's values at a time, writes each typed operand into the
 * selected cell, and summarizes the array with StatisticsCalculator.
 */
#include "calculator/equationswindow.h"

#include "calculator/calcglobals.h"
#include "calculator/equationsolver.h"
#include "calculator/helptext.h"
#include "calculator/parts.h"
#include "calculator/statisticscalculator.h"
#include "core/numtext.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <cmath>

// The resource macro declares its function in the namespace it stands in: call it from here.
static void initEquationsPictures()
{
    Q_INIT_RESOURCE(equationspictures);
}

namespace yz::calc {

using namespace yz::gui;

namespace {

// Units the routines touch.
const QString kHelp = QStringLiteral("帮助按钮");
// Handlers find units by these names, so each must equal a name given in buildSpec.
const QString kClose = QStringLiteral("关闭按钮");
const QString kEquationOperand = QStringLiteral("联立方程操作值编辑框");
const QString kAdd = QStringLiteral("联立方程添加超级按钮");
const QString kModify = QStringLiteral("联立方程修改超级按钮");
const QString kDelete = QStringLiteral("联立方程删除超级按钮");
const QString kClear = QStringLiteral("联立方程清空超级按钮");
const QString kSolve = QStringLiteral("联立方程计算超级按钮");
const QString kVectorRadio = QStringLiteral("x变量系数单选框");
const QString kFirstColumnList = QStringLiteral("联立方程第一维列表框");
const QString kSecondColumnList = QStringLiteral("联立方程第二维列表框");
const QString kVectorList = QStringLiteral("x变量系数列表框");
const QString kRowsBox = QStringLiteral("第一维编辑框");
const QString kColsBox = QStringLiteral("第二维编辑框");
const QString kCreate = QStringLiteral("创建超级按钮");
const QString kSummarize = QStringLiteral("概要统计计算超级按钮");
const QString kRowList = QStringLiteral("概要统计第一维列表框");
const QString kValueList = QStringLiteral("概要统计第二维列表框");
const QString kStatOperand = QStringLiteral("操作值编辑框");
const QString kResult = QStringLiteral("结果值编辑框");

// The vector list takes at most 25 items and each array list 50; addEquationItem refuses any item
// that would go past the cap.
constexpr int kVectorCap = 25;
constexpr int kColumnCap = 50;

UnitSpec unit(const char* name, const char* type, const char* parent, int l, int t, int w, int h,
    const char* caption = "", QVariantMap props = {})
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), type, l, t, w, h, QString::fromUtf8(caption), std::move(props));
    u.parent = QString::fromUtf8(parent);
    return u;
}

// The property map given to both operand boxes.
QVariantMap numberEntry()
{
    return {{QStringLiteral("entry"), QStringLiteral("number")}};
}

WindowSpec buildSpec()
{
    using namespace unit_types;
    WindowSpec s;
    s.name = QStringLiteral("EquationsStatisticsWindow");
    s.caption = QStringLiteral("联立方程、概要统计运算");
    s.width = 567;
    s.height = 344;
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 23;
    s.background = QStringLiteral(":/calculator/equationsbackground.png");
    s.units = {
        // Title strip.
        unit("标签1", TransparentLabel, "", 4, 4, 558, 15, "联立方程、概要统计运算"),
        unit("帮助按钮", SuperButton, "", 533, 4, 14, 15, "?"),
        unit("关闭按钮", SuperButton, "", 548, 4, 14, 15, "×"),
        // Simultaneous equations.
        unit("分组框1", GroupBox, "", 8, 30, 344, 168, "联立方程"),
        unit("透明标签2", TransparentLabel, "分组框1", 10, 14, 72, 21, "数组操作值↓"),
        unit("联立方程操作值编辑框", EditBox, "分组框1", 8, 40, 70, 17, "", numberEntry()),
        unit("联立方程添加超级按钮", SuperButton, "分组框1", 11, 61, 61, 16, "添 加"),
        unit("联立方程修改超级按钮", SuperButton, "分组框1", 11, 81, 61, 16, "修 改"),
        unit("联立方程删除超级按钮", SuperButton, "分组框1", 11, 101, 61, 16, "删 除"),
        unit("联立方程清空超级按钮", SuperButton, "分组框1", 11, 121, 61, 16, "清 空"),
        unit("联立方程计算超级按钮", SuperButton, "分组框1", 11, 141, 61, 16, "计 算"),
        unit("y向量单选框", Radio, "分组框1", 89, 11, 88, 24, "y向量(数组)", {{QStringLiteral("checked"), true}}),
        unit("分组框3", GroupBox, "分组框1", 84, 34, 140, 124, "二维数组"),
        unit("透明标签5", TransparentLabel, "分组框3", 9, 15, 45, 16, "第一维"),
        unit("透明标签6", TransparentLabel, "分组框3", 73, 15, 45, 16, "第二维"),
        unit("联立方程第一维列表框", ListBox, "分组框3", 8, 32, 59, 84),
        unit("联立方程第二维列表框", ListBox, "分组框3", 72, 32, 59, 84),
        unit("x变量系数单选框", Radio, "分组框1", 230, 13, 110, 24, "x变量系数(数组)"),
        unit("x变量系数列表框", ListBox, "分组框1", 232, 40, 102, 118),
        // Summary statistics.
        unit("分组框4", GroupBox, "", 358, 30, 201, 167, "概要统计"),
        unit("透明标签9", TransparentLabel, "分组框4", 9, 35, 44, 14, "第一维:"),
        unit("第一维编辑框", EditBox, "分组框4", 8, 50, 56, 18),
        unit("透明标签10", TransparentLabel, "分组框4", 8, 68, 41, 19, "第二维:"),
        unit("第二维编辑框", EditBox, "分组框4", 8, 86, 56, 18),
        unit("创建超级按钮", SuperButton, "分组框4", 8, 111, 56, 18, "创  建"),
        unit("概要统计计算超级按钮", SuperButton, "分组框4", 8, 139, 56, 18, "计 算"),
        unit("透明标签11", TransparentLabel, "分组框4", 71, 15, 123, 14, "第一维     第二维"),
        unit("概要统计第一维列表框", ListBox, "分组框4", 71, 34, 57, 95),
        unit("概要统计第二维列表框", ListBox, "分组框4", 136, 34, 57, 95),
        unit("透明标签12", TransparentLabel, "分组框4", 71, 135, 44, 21, "操作值："),
        unit("操作值编辑框", EditBox, "分组框4", 121, 138, 72, 18, "", numberEntry()),
        // Both groups' results.
        unit("结果值编辑框", EditBox, "", 8, 206, 551, 127, "",
            {{QStringLiteral("multiLine"), true}, {QStringLiteral("readOnly"), true},
                {QStringLiteral("vScroll"), true}}),
    };
    // This works because the result box is the last unit in the list; a unit added after it would
    // get the note instead.
    s.units.back().caption = equationsNoteText();
    return s;
}

// ---------------------------------------------------------------- simultaneous equations

struct TargetList {
    // Refers to a unit owned by the window, so a TargetList is used only within the handler that
    // made it.
    Unit& list;
    int cap;
};

// Decided anew at every click: the vector list while its radio is on, else the array list
// that last had the focus (kept across openings).
TargetList targetList(Window& w)
{
    // The radio is tested first: while it is on, the focus flag is ignored.
    if (w.unit(kVectorRadio).checked())
        return {w.unit(kVectorList), kVectorCap};
    if (globals().gEquationFirstListActive == 1)
        return {w.unit(kFirstColumnList), kColumnCap};
    return {w.unit(kSecondColumnList), kColumnCap};
}

void addEquationItem(Window& w)
{
    Unit& operand = w.unit(kEquationOperand);
    // Converted before the capacity check; on a full list the operand box keeps its text.
    const double v = yz::textToNumber(operand.text());
    TargetList t = targetList(w);
    if (t.list.count() >= t.cap) {
        messageBox(listFullMessage());
        return;
    }
    // Stored as the number's text rather than as typed, and the new last item is selected so
    // modify and delete act on it next.
    t.list.addItem(yz::numberToQText(v));
    t.list.setSelection(t.list.count() - 1);
    operand.setText(QString());
    operand.setFocus();
}

void modifyEquationItem(Window& w)
{
    // Only the whole part is kept: 3.7 becomes 3, and -2.5 becomes -2.
    const double k = std::trunc(yz::textToNumber(w.unit(kEquationOperand).text()));
    TargetList t = targetList(w);
    const int sel = t.list.selection();
    // Without a selection (-1) nothing changes.
    if (sel >= 0)
        t.list.setItemText(sel, yz::numberToQText(k));
}

void deleteEquationItem(Window& w)
{
    TargetList t = targetList(w);
    const int sel = t.list.selection();
    if (sel >= 0)
        t.list.removeItem(sel);
    // The last remaining item is selected afterwards; on an emptied list this is -1.
    t.list.setSelection(t.list.count() - 1);
}

void clearEquationList(Window& w)
{
    targetList(w).list.clearItems();
}

std::vector<double> numbersOf(const Unit& list)
{
    std::vector<double> v;
    for (const QString& item : list.items())
        v.push_back(yz::textToNumber(item));
    return v;
}

void computeEquations(Window& w)
{
    const EquationSolver solver;
    const std::vector<double> first = numbersOf(w.unit(kFirstColumnList));
    const std::vector<double> second = numbersOf(w.unit(kSecondColumnList));
    // Example: three items in the first list and two in the second give the message and no solve.
    if (first.size() != second.size()) {
        messageBox(unequalColumnsMessage());
        return;
    }
    // With both lists empty nothing happens and the result box keeps its text.
    if (first.empty())
        return;
    // The lists fill the first two columns; the others stay 0. An order of 1 has no second
    // column, so its second item is left out and the solve then fails on the vector's length.
    const std::size_t n = first.size();
    DoubleArray a(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        a.at(i, 0) = first[i];
        if (n > 1)
            a.at(i, 1) = second[i];
    }
    // The vector list is not compared with n here; a different length ends as an empty result
    // text.
    w.unit(kResult).setText(solver.solveEquations(a, numbersOf(w.unit(kVectorList))));
}

// ---------------------------------------------------------------- summary statistics

void listStatRow(Window& w, int row)
{
    // The values list is cleared first, so a row outside the array leaves it empty.
    Unit& values = w.unit(kValueList);
    values.clearItems();
    const CalculatorGlobals& g = globals();
    // Negative rows and rows past the end are turned away before the index is cast to size_t and
    // used.
    if (row < 0 || std::size_t(row) >= g.gStatMatrix.rows || !g.gStatMatrix.consistent())
        return;
    for (std::size_t j = 0; j < g.gStatMatrix.cols; ++j)
        values.addItem(yz::numberToQText(g.gStatMatrix.at(std::size_t(row), j)));
    values.setSelection(0);
}

// A dimension as a whole number; 0 for one that is no number, not positive or too large.
int dimensionOf(const QString& text)
{
    // Examples: "12.9" gives 12, "0.5" gives 0, and "200000" gives 0 because it is above
    // kMaxStatDimension.
    const double v = std::trunc(yz::textToNumber(text));
    return v >= 1 && v <= kMaxStatDimension ? int(v) : 0;
}

void createStatMatrix(Window& w)
{
    const int rows = dimensionOf(w.unit(kRowsBox).text());
    const int cols = dimensionOf(w.unit(kColsBox).text());
    // The product is taken in double: two dimensions of 100000 give 1e10, past an int's range, and
    // are refused like a 0.
    if (rows == 0 || cols == 0 || double(rows) * double(cols) > kMaxStatElements) {
        messageBox(zeroDimensionMessage(), Buttons::Ok, Icon::Warning);
        return;
    }
    CalculatorGlobals& g = globals();
    // The new dimensions and a fresh array replace the earlier ones, and the old values are gone.
    g.gStatRows = rows;
    g.gStatCols = cols;
    g.gStatMatrix = DoubleArray(std::size_t(rows), std::size_t(cols));
    Unit& rowList = w.unit(kRowList);
    rowList.clearItems();
    // Rows are listed as 1..rows, so list index i is array row i.
    for (int i = 1; i <= rows; ++i)
        rowList.addItem(QString::number(i));
    rowList.setSelection(0);
    listStatRow(w, 0);
}

void onStatColumnSelected(Window& w)
{
    // Copies the value list's current text into the operand box for editing.
    w.unit(kStatOperand).setText(w.unit(kValueList).text());
}

void onStatOperandChanged(Window& w)
{
    Unit& values = w.unit(kValueList);
    // The row comes from the row list and the column from the value list; both must be selected.
    const int row = w.unit(kRowList).selection();
    const int col = values.selection();
    if (row < 0 || col < 0)
        return;
    const QString typed = w.unit(kStatOperand).text();
    // The list item shows the typed text itself; only the array holds its converted number.
    values.setItemText(col, typed);
    DoubleArray& m = globals().gStatMatrix;
    if (std::size_t(row) < m.rows && std::size_t(col) < m.cols && m.consistent())
        m.at(std::size_t(row), std::size_t(col)) = yz::textToNumber(typed);
}

void computeStatistics(Window& w)
{
    const StatisticsCalculator calculator;
    // An empty array leaves the result box untouched.
    if (globals().gStatMatrix.empty())
        return;
    w.unit(kResult).setText(calculator.summarizeRows(globals().gStatMatrix));
}

void bindEquationsStatisticsWindow(Window& w)
{
    // No array list may take the focus on its own at the opening: its focus event would move
    // the target of the edit buttons.
    w.on(Event::Shown, [&w] { w.unit(kEquationOperand).setFocus(); });
    // 1 sends list edits to the first array list; any other value sends them to the second.
    w.on(kFirstColumnList, Event::GotFocus, [] { globals().gEquationFirstListActive = 1; });
    w.on(kSecondColumnList, Event::GotFocus, [] { globals().gEquationFirstListActive = 0; });

    // Each button name is paired with its routine, and the loop below gives every one the same
    // Clicked wiring.
    const std::pair<const QString*, void (*)(Window&)> routines[] = {
        {&kAdd, addEquationItem},
        {&kModify, modifyEquationItem},
        {&kDelete, deleteEquationItem},
        {&kClear, clearEquationList},
        {&kSolve, computeEquations},
        {&kCreate, createStatMatrix},
        {&kSummarize, computeStatistics},
    };
    for (const auto& [name, fn] : routines)
        w.on(*name, Event::Clicked, [&w, fn] { fn(w); });

    w.on(kRowList, Event::SelectionChanged, [&w](EventArgs& a) {
        // A negative index means no row is selected; it is ignored and the value list keeps its
        // items.
        if (a.index >= 0)
            listStatRow(w, a.index);
    });
    w.on(kValueList, Event::SelectionChanged, [&w] { onStatColumnSelected(w); });
    w.on(kStatOperand, Event::ContentChanged, [&w] { onStatOperandChanged(w); });

    w.on(kHelp, Event::Clicked, [] { showTextInNotepad(equationsStatisticsHelpText()); });
    w.on(kClose, Event::Clicked, [&w] { destroyWindow(w); });
}

} // namespace

const WindowSpec& equationsStatisticsWindowSpec()
{
    // Built on the first call; later calls return the same spec.
    static const WindowSpec spec = buildSpec();
    return spec;
}

QString listFullMessage()
{
    return QStringLiteral("数组成员最大为25");
}
QString unequalColumnsMessage()
{
    return QStringLiteral("二维数组成员必须相同");
}
QString zeroDimensionMessage()
{
    return QStringLiteral("创建的第一维或第二维不能为0");
}
QString equationsNoteText()
{
    return QStringLiteral("注意：“联立方程”中的数组宽度和高度相等，宽度和高度必须小于等于50");
}

QString equationsStatisticsHelpText()
{
    return QStringLiteral(
        "                        联立方程       \r\n"
        "\r\n"
        "\r\n"
        "向联立方程二维数组中得二数组维添加数据首先让Y向量(数组)"
        "单选框选中，然后单击第一维列表框，在数组操作值编辑框中添加数值，点击添加，第二维相同\r\n"
        "\r\n"
        "向联立方程X变量系数添加数据首先让X变量系数单选框选中，单击x变量系数列表框，在数组操作值编辑框中添加数值\r\n"
        "\r\n"
        "\t     修改数据\r\n"
        "首先选中一个数据，在数组操作值编辑框中添加要修改得数据，点击修改\r\n"
        "\r\n"
        "             删除数据\r\n"
        "首先选中一个数据，在数组操作值编辑框中添加要修改得数据，点击删除\r\n"
        "\r\n"
        "             清空数据\r\n"
        "首先选中一个要清空数据得列表框，点击清空\r\n"
        "\r\n"
        "             计算\r\n"
        "Y向量(数组)的第一维中添加数值，在向量(数组)的第二维添加数值，在X变量系数添加数值。Y向量(数组)"
        "得第一维，第二维和X变量系数(数组)中的数量必须相同，点击计算按钮，在结果值编辑框中得出结果。\r\n"
        "\r\n"
        "\r\n"
        "                         概要统计\r\n"
        "首先创建一个要计算的二维数组，在第一维编辑框和第二维编辑框中分别输入一维数和二维数，点击创建按钮。然后点击第一"
        "维列表框，在第二维中选则一个要更改的数值，在操作值编辑框中输入要更改的值，依次类推。输入全部数值后，点击计算按"
        "钮，结果编辑框中得出结果。\r\n");
}

void registerEquationsStatisticsWindow()
{
    // The pictures' resource is initialized on every call, but registration happens only once.
    initEquationsPictures();
    // This name must equal the spec name set in buildSpec.
    if (!isWindowTypeRegistered(QStringLiteral("EquationsStatisticsWindow")))
        registerWindowType(equationsStatisticsWindowSpec(), bindEquationsStatisticsWindow);
}

} // namespace yz::calc
