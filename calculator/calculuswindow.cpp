/*
 * Builds the calculus window's layout once and binds its buttons to routines that read the boxes,
 * call the CalculusOps routines and put the text they return into the result box.
 * calculusWindowSpec builds the spec into a function-local static on first use.
 * registerCalculusWindow loads the picture resource and then registers that spec with
 * bindCalculusWindow, but only if the type is not registered yet. The sample list stores numbers
 * as text, and computeIntegral parses them back only when the discrete radio is checked.
 */
#include "calculator/calculuswindow.h"

#include "calculator/calcglobals.h"
#include "calculator/calculusops.h"
#include "calculator/helptext.h"
#include "calculator/parts.h"
#include "core/numtext.h"
#include "gui/runtime.h"
#include "gui/window.h"
#include "numeric/calculus.h"

#include <string_view>

// The resource macro declares its function in the namespace it stands in: call it from here.
static void initCalculusPictures()
{
    Q_INIT_RESOURCE(equationspictures);
}

namespace yz::calc {

using namespace yz::gui;

namespace {

// Units the routines touch.
const QString kHelp = QStringLiteral("帮助按钮");
const QString kClose = QStringLiteral("关闭按钮");
const QString kDiscreteRadio = QStringLiteral("离散化数值积分单选框");
const QString kFunctionRadio = QStringLiteral("函数数值积分单选框");
const QString kSampleGroup = QStringLiteral("浮点数组分组框");
const QString kOperand = QStringLiteral("操作值编辑框");
const QString kSampleList = QStringLiteral("浮点数组列表框");
const QString kAdd = QStringLiteral("添加超级按钮");
const QString kModify = QStringLiteral("修改超级按钮");
const QString kDelete = QStringLiteral("删除超级按钮");
const QString kClear = QStringLiteral("清空超级按钮");
const QString kIntervalBox = QStringLiteral("样本区间编辑框");
const QString kLowerBox = QStringLiteral("积分下限编辑框");
const QString kUpperBox = QStringLiteral("积分上限编辑框");
// One button serves both integration modes; computeIntegral reads the discrete radio at click time
// to choose between them.
const QString kIntegrate = QStringLiteral("离散化数值积分函数数值积分计算超级按钮");
const QString kKnownXBox = QStringLiteral("x已知值编辑框");
const QString kKnownYBox = QStringLiteral("y已知值编辑框");
const QString kWantedXBox = QStringLiteral("要求解的x编辑框");
const QString kInitialStepBox = QStringLiteral("初始步长编辑框");
const QString kMinimumStepBox = QStringLiteral("最小步长编辑框");
const QString kToleranceBox = QStringLiteral("容许误差编辑框");
const QString kSolve = QStringLiteral("一阶微分方程超级按钮");
const QString kResult = QStringLiteral("结果值编辑框");

// Unlike the helper in the complex window, the parent comes before the coordinates here. A parent
// of "" marks the units that sit outside every group box: the title strip, the two outer group
// boxes and the result units.
UnitSpec unit(const char* name, const char* type, const char* parent, int l, int t, int w, int h,
    const char* caption = "", QVariantMap props = {})
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), type, l, t, w, h, QString::fromUtf8(caption), std::move(props));
    u.parent = QString::fromUtf8(parent);
    return u;
}

// Gives a one-key map {"entry": kind}; the spec passes "number" to most boxes and "decimalText" to
// the two limit boxes.
QVariantMap entry(const char* kind)
{
    return {{QStringLiteral("entry"), QString::fromUtf8(kind)}};
}

// Neither computation takes its function from the window; the tips name what the engine uses.
QVariantMap tip(const char* label, std::string_view expression)
{
    // A string_view need not end in a null, so its length is passed to fromUtf8 explicitly.
    const QString text = QString::fromUtf8(label) + QString::fromUtf8(expression.data(), qsizetype(expression.size()));
    return {{QStringLiteral("tooltip"), text}};
}

// The discrete radio is the only unit given "checked", so mode 1 is the mode the window opens in.
WindowSpec buildSpec()
{
    using namespace unit_types;
    WindowSpec s;
    s.name = QStringLiteral("CalculusWindow");
    s.caption = QStringLiteral("微积分");
    s.width = 552;
    s.height = 325;
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 23;
    s.background = QStringLiteral(":/calculator/calculusbackground.jpg");
    s.units = {
        // Title strip.
        unit("标签", TransparentLabel, "", 4, 4, 542, 15, "微 积 分"),
        unit("帮助按钮", SuperButton, "", 519, 4, 14, 15, "?"),
        unit("关闭按钮", SuperButton, "", 534, 4, 14, 15, "×"),
        // Integration.
        unit("分组框1", GroupBox, "", 13, 26, 385, 193, "离散化数值积分、函数数值积分"),
        unit("离散化数值积分单选框", Radio, "分组框1", 9, 16, 104, 22, "离散化数值积分",
            {{QStringLiteral("checked"), true}}),
        unit("函数数值积分单选框", Radio, "分组框1", 122, 16, 96, 22, "函数数值积分",
            tip("被积函数 g(x) = ", yz::numeric::CalculusEngine::kDefaultIntegrand)),
        unit("浮点数组分组框", GroupBox, "分组框1", 7, 38, 207, 147, "浮点数组"),
        unit("透明标签1", TransparentLabel, "浮点数组分组框", 15, 16, 60, 16, "操作值 →"),
        unit("操作值编辑框", EditBox, "浮点数组分组框", 82, 12, 118, 20, "", entry("number")),
        unit("浮点数组列表框", ListBox, "浮点数组分组框", 82, 36, 118, 103),
        unit("添加超级按钮", SuperButton, "浮点数组分组框", 13, 37, 56, 19, "添 加"),
        unit("修改超级按钮", SuperButton, "浮点数组分组框", 13, 64, 56, 19, "修 改"),
        unit("删除超级按钮", SuperButton, "浮点数组分组框", 13, 91, 56, 19, "删 除"),
        unit("清空超级按钮", SuperButton, "浮点数组分组框", 13, 119, 56, 19, "清 空"),
        unit("透明标签3", TransparentLabel, "分组框1", 225, 56, 51, 18, "样本区间"),
        unit("样本区间编辑框", EditBox, "分组框1", 281, 53, 89, 20, "", entry("number")),
        unit("透明标签4", TransparentLabel, "分组框1", 225, 85, 51, 18, "积分下限"),
        unit("积分下限编辑框", EditBox, "分组框1", 281, 82, 89, 20, "", entry("decimalText")),
        unit("透明标签5", TransparentLabel, "分组框1", 225, 114, 51, 18, "积分上限"),
        unit("积分上限编辑框", EditBox, "分组框1", 281, 112, 89, 20, "", entry("decimalText")),
        unit("离散化数值积分函数数值积分计算超级按钮", SuperButton, "分组框1", 261, 155, 87, 21, "计  算"),
        // First-order differential equation.
        unit("分组框2", GroupBox, "", 14, 223, 385, 87, "一阶微分方程"),
        unit("透明标签8", TransparentLabel, "分组框2", 8, 24, 51, 18, "x已知值"),
        unit("x已知值编辑框", EditBox, "分组框2", 56, 22, 44, 20, "", entry("number")),
        unit("透明标签11", TransparentLabel, "分组框2", 111, 24, 51, 18, "y已知值"),
        unit("y已知值编辑框", EditBox, "分组框2", 159, 22, 44, 20, "", entry("number")),
        unit("透明标签7", TransparentLabel, "分组框2", 219, 24, 56, 18, "要求解的x"),
        unit("要求解的x编辑框", EditBox, "分组框2", 278, 22, 44, 20, "", entry("number")),
        unit("透明标签6", TransparentLabel, "分组框2", 8, 53, 51, 18, "初始步长"),
        unit("初始步长编辑框", EditBox, "分组框2", 56, 51, 44, 20, "", entry("number")),
        unit("透明标签9", TransparentLabel, "分组框2", 111, 52, 51, 18, "最小步长"),
        unit("最小步长编辑框", EditBox, "分组框2", 159, 51, 44, 20, "", entry("number")),
        unit("透明标签10", TransparentLabel, "分组框2", 219, 53, 51, 18, "容许误差"),
        unit("容许误差编辑框", EditBox, "分组框2", 278, 51, 44, 20, "", entry("number")),
        unit("一阶微分方程超级按钮", SuperButton, "分组框2", 339, 18, 32, 55, "计算",
            tip("微分方程 y' = f(x, y) = ", yz::numeric::CalculusEngine::kDefaultRightHandSide)),
        // Every outcome.
        unit("透明标签2", TransparentLabel, "", 409, 26, 104, 22, "结果值　↓"),
        unit("结果值编辑框", EditBox, "", 407, 51, 130, 258, "",
            {{QStringLiteral("multiLine"), true}, {QStringLiteral("readOnly"), true},
                {QStringLiteral("vScroll"), true}}),
    };
    return s;
}

// Every numeric read in this file goes through this one parser, so all boxes and list items accept
// the same number text.
double numberIn(Window& w, const QString& box)
{
    return yz::textToNumber(w.unit(box).text());
}

// ---------------------------------------------------------------- the sample list

void addCalculusItem(Window& w)
{
    // The typed text is parsed and formatted again before it is added, so the list shows the
    // shared number text and not the raw input. The box is then emptied and focused for the next
    // value.
    Unit& operand = w.unit(kOperand);
    w.unit(kSampleList).addItem(yz::numberToQText(yz::textToNumber(operand.text())));
    operand.setText(QString());
    operand.setFocus();
}

void modifyCalculusItem(Window& w)
{
    Unit& list = w.unit(kSampleList);
    // A selection below 0 means nothing is selected, and the click is then ignored. Otherwise the
    // item is replaced in place, so every other sample keeps its index.
    const int sel = list.selection();
    if (sel >= 0)
        list.setItemText(sel, yz::numberToQText(numberIn(w, kOperand)));
}

void deleteCalculusItem(Window& w)
{
    Unit& list = w.unit(kSampleList);
    const int sel = list.selection();
    if (sel >= 0)
        list.removeItem(sel);
    // The last item is selected even when nothing was removed. For example, deleting index 0 of
    // three items leaves two and selects index 1; on an empty list this asks for selection -1.
    list.setSelection(list.count() - 1);
}

void clearCalculusList(Window& w)
{
    // Only the list is emptied; the operand, interval and limit boxes keep their text.
    w.unit(kSampleList).clearItems();
}

// ---------------------------------------------------------------- the computations

void computeIntegral(Window& w)
{
    Unit& result = w.unit(kResult);
    result.setText(QString());
    std::vector<double> samples;
    // Any mode other than 1 means function integration, because integrateNumerically tests only
    // for 1; in that mode the samples stay empty.
    int mode = 2;
    if (w.unit(kDiscreteRadio).checked()) {
        // Items are parsed in list order, so list position i is sample index i, which the limit
        // boxes refer to. With the list 1, 4, 9, a lower limit of 0 and an upper limit of 2
        // integrate over all three samples.
        for (const QString& item : w.unit(kSampleList).items())
            samples.push_back(yz::textToNumber(item));
        mode = 1;
    }
    // The interval is read in both modes: it is the spacing between samples in mode 1 and the
    // panel count in mode 2, where it must be a whole number.
    const double interval = numberIn(w, kIntervalBox);
    const double lower = numberIn(w, kLowerBox);
    const double upper = numberIn(w, kUpperBox);
    // Whatever integrateNumerically returns is shown as it is: a number, one of the three
    // refusals, or "" for a failed integral.
    result.setText(integrateNumerically(*globals().gCalculusOps, mode, samples, interval, lower, upper));
}

void computeDifferentialEquation(Window& w)
{
    Unit& result = w.unit(kResult);
    result.setText(QString());
    // Read in the library's argument order, which is not the order of the boxes on screen.
    const double x0 = numberIn(w, kKnownXBox);
    const double y0 = numberIn(w, kKnownYBox);
    const double x = numberIn(w, kWantedXBox);
    const double tolerance = numberIn(w, kToleranceBox);
    const double initialStep = numberIn(w, kInitialStepBox);
    const double minimumStep = numberIn(w, kMinimumStepBox);
    // The text is "" when the initial step is below the minimum step by more than 1e-7; for
    // example, an initial step of 0.01 with a minimum of 0.1 gives an empty box.
    result.setText(solveFirstOrderOde(*globals().gCalculusOps, x0, y0, x, tolerance, initialStep, minimumStep));
}

void bindCalculusWindow(Window& w)
{
    // The pairs point at the namespace-level name constants, which outlive every window, so
    // holding their addresses is enough.
    const std::pair<const QString*, void (*)(Window&)> routines[] = {
        {&kAdd, addCalculusItem},
        {&kModify, modifyCalculusItem},
        {&kDelete, deleteCalculusItem},
        {&kClear, clearCalculusList},
        {&kIntegrate, computeIntegral},
        {&kSolve, computeDifferentialEquation},
    };
    // Each lambda captures the window by reference and the routine by value, so one Clicked
    // handler per button runs its routine on this window.
    for (const auto& [name, fn] : routines)
        w.on(*name, Event::Clicked, [&w, fn] { fn(w); });
    // The modes only switch the sample list's group on and off; the list keeps its items.
    w.on(kDiscreteRadio, Event::Clicked, [&w] { w.unit(kSampleGroup).setEnabled(true); });
    w.on(kFunctionRadio, Event::Clicked, [&w] { w.unit(kSampleGroup).setEnabled(false); });
    w.on(kHelp, Event::Clicked, [] { showTextInNotepad(calculusHelpText()); });
    // Closing destroys the window; the handlers above captured it by reference.
    w.on(kClose, Event::Clicked, [&w] { destroyWindow(w); });
}

} // namespace

const WindowSpec& calculusWindowSpec()
{
    // The spec is built on the first call and the same object is returned after that; C++
    // initialises a function-local static only once, even across threads.
    static const WindowSpec spec = buildSpec();
    return spec;
}

QString calculusHelpText()
{
    return QStringLiteral(
        "--------- 微积分 --------\r\n"
        "\r\n"
        "离散化数值积分:\r\n"
        "\r\n"
        "1.选中离散化数值积分单选框.\r\n"
        "\r\n"
        "2.在操作值编辑框中输入双精度小数型的离散样本集数值.\r\n"
        "\r\n"
        "3.单击添加按钮添加浮点数组数值.\r\n"
        "\r\n"
        "4.修改数值:在列表框中选择要修改的数据,然后在操作值编辑框输入修改后的数据单击修改即可.\r\n"
        "\r\n"
        "5.删除数据:在列表框中选择要删除的数据,单击删除按钮即可.\r\n"
        "\r\n"
        "6.单击清空按钮,清空所有已添加的浮点数组数值.\r\n"
        "\r\n"
        "7.在样本区间编辑框中输入双精度小数型采样数据集之间的样本区间数值.\r\n"
        "\r\n"
        "8.在积分下限编辑框中输入整数型数值(注:"
        "本参数为大于等于0且小于等于\"浮点数组\"参数数组下标数减1的整数，\"积分下限\"必须小于\"积分上限\"。).\r\n"
        "\r\n"
        "9.在积分上限编辑框中输入整数型数值(注:"
        "本参数为大于等于0且小于等于\"浮点数组\"参数数组下标数减1的整数，\"积分下限\"必须小于\"积分上限\"。)\r\n"
        "\r\n"
        "10.单击计算按钮,结果显示在右侧结果值编辑框中.\r\n"
        "\r\n"
        "函数数值积分:\r\n"
        "\r\n"
        "1.选中函数数值积分单选框.\r\n"
        "\r\n"
        "2.在样本区间编辑框中输入整数型的数据集的样本区间数值.\r\n"
        "\r\n"
        "3.在积分下限编辑框中输入整数型的积分下限数值.\r\n"
        "\r\n"
        "4.在积分上限编辑框中输入整数型的积分上限数值.\r\n"
        "\r\n"
        "5.单击计算按钮,结果显示在窗体右侧结果值编辑框中.\r\n"
        "\r\n"
        "一阶微分方程:\r\n"
        "\r\n"
        "1.在x已知值编辑框中输入双精度小数型数值,包含x的已知值.\r\n"
        "\r\n"
        "2.在y已知值编辑框中输入双精度小数型数值,包含y的已知值.\r\n"
        "\r\n"
        "3.在要求解的x编辑框中输入双精度小数型数值,包含要求解的x的值.\r\n"
        "\r\n"
        "4.在初始步长编辑框中输入双精度小数型数值,包含用从已知x值迭代到x的初始步长.\r\n"
        "\r\n"
        "5.在最小步长编辑框中输入双精度小数型数值,包含最小步长值(若步长<本参数，则函数退出.).\r\n"
        "\r\n"
        "6.在容许误差编辑框中输入双精度小数型数值,保存容许误差(若误差估计<(et * h) / "
        "32，则步长在函数中使用时加倍，若误差估计>(本参数 * 步长)时，则步长减半.\r\n"
        "\r\n"
        "7.单击计算按钮结果显示在右侧结果值编辑框中.");
}

void registerCalculusWindow()
{
    // The picture resource is loaded on every call, but registration happens only the first time,
    // so calling this again does not register the type twice.
    initCalculusPictures();
    if (!isWindowTypeRegistered(QStringLiteral("CalculusWindow")))
        registerWindowType(calculusWindowSpec(), bindCalculusWindow);
}

} // namespace yz::calc
