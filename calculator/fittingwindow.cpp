// ExpressionFittingWindow: the integral of a typed expression, and three curve fits of typed
// value lists; both calculator launchers 算式解析 and 曲线拟合 open it in the same state.
#include "calculator/fittingwindow.h"

#include "calculator/calcglobals.h"
#include "calculator/fittingops.h"
#include "calculator/helptext.h"
#include "calculator/parts.h"
#include "core/numtext.h"
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <QStringList>

// The pictures live in a static library: their resource is brought in by hand.
static void initFittingPictures()
{
    Q_INIT_RESOURCE(fittingpictures);
}

namespace yz::calc {

using namespace yz::gui;

namespace {

// Units the routines touch.
const QString kExpressionBox = QStringLiteral("计算表达式编辑框");
// Routines look units up by these names, so each must equal a name given in buildSpec.
const QString kUpperBox = QStringLiteral("积分上限编辑框");
const QString kLowerBox = QStringLiteral("积分下限编辑框");
const QString kBoundBox = QStringLiteral("误差编辑框");
const QString kIntegralBox = QStringLiteral("结果编辑框");
const QString kLeastSquaresRadio = QStringLiteral("二乘曲线拟合单选框");
const QString kSplineRadio = QStringLiteral("三次样条插值单选框");
const QString kPolynomialRadio = QStringLiteral("三次多项式方程单选框");
const QString kOperandBox = QStringLiteral("独立变量观察值编辑框");
const QString kXHeading = QStringLiteral("透明标签");
const QString kXList = QStringLiteral("二乘曲线拟合列表框");
const QString kYHeading = QStringLiteral("y值透明标签");
const QString kYList = QStringLiteral("y值列表框");
const QString kResultHeading = QStringLiteral("结果值透明标签");
const QString kFitResultBox = QStringLiteral("曲线拟合结果值编辑框");

// How far the two-list layout moves the result heading and narrows the result box.
constexpr int kTwoListShift = 100;

// Passes the UTF-8 name, caption and property map straight to unitSpec; in() then sets the parent.
UnitSpec unit(
    const char* name, const char* type, int l, int t, int w, int h, const QString& caption = {}, QVariantMap props = {})
{
    return unitSpec(QString::fromUtf8(name), type, l, t, w, h, caption, std::move(props));
}

// Coordinates of a unit placed in a group count from the group's corner, as the label note in
// buildSpec shows.
UnitSpec in(const char* parent, UnitSpec u)
{
    u.parent = QString::fromUtf8(parent);
    return u;
}

const QVariantMap kNumberEntry{{QStringLiteral("entry"), QStringLiteral("number")}};
// The y heading and the y list start hidden; only the polynomial mode shows them.
const QVariantMap kHidden{{QStringLiteral("visible"), false}};

WindowSpec buildSpec()
{
    WindowSpec s;
    s.name = QStringLiteral("ExpressionFittingWindow");
    s.caption = QStringLiteral("算式解析、曲线拟合运算");
    s.width = 466;
    s.height = 348;
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 21;
    s.background = QStringLiteral(":/fitting/background.jpg");
    auto& u = s.units;
    using namespace unit_types;

    // Title strip.
    u.push_back(unit("标签1", TransparentLabel, 4, 3, 457, 15, QStringLiteral("算式解析、曲线拟合运算")));
    u.push_back(unit("帮助按钮", SuperButton, 433, 3, 14, 15, QStringLiteral("?")));
    u.push_back(unit("关闭按钮", SuperButton, 448, 3, 14, 15, QStringLiteral("×")));

    // The expression integral. Two labels are placed in window terms by the form (174,82 and
    // 17,112); inside the group that is 165,42 and 8,72.
    u.push_back(unit("分组框1", GroupBox, 9, 40, 448, 99, QStringLiteral("算式解析")));
    u.push_back(in("分组框1", unit("透明标签4", TransparentLabel, 8, 19, 64, 16, QStringLiteral("计算表达式"))));
    u.push_back(in("分组框1", unit("计算表达式编辑框", EditBox, 71, 14, 369, 21)));
    u.push_back(in("分组框1", unit("透明标签5", TransparentLabel, 8, 43, 56, 16, QStringLiteral("积分上限"))));
    u.push_back(in("分组框1", unit("积分上限编辑框", EditBox, 71, 43, 80, 20, {}, kNumberEntry)));
    u.push_back(in("分组框1", unit("透明标签6", TransparentLabel, 165, 42, 56, 24, QStringLiteral("积分下限"))));
    u.push_back(in("分组框1", unit("积分下限编辑框", EditBox, 229, 43, 80, 20, {}, kNumberEntry)));
    u.push_back(in("分组框1", unit("透明标签7", TransparentLabel, 320, 43, 32, 16, QStringLiteral("误差"))));
    u.push_back(in("分组框1", unit("误差编辑框", EditBox, 360, 43, 80, 16, {}, kNumberEntry)));
    u.push_back(in("分组框1", unit("透明标签8", TransparentLabel, 8, 72, 48, 16, QStringLiteral("结果值"))));
    u.push_back(in("分组框1", unit("结果编辑框", EditBox, 71, 70, 289, 20, {}, kNumberEntry)));
    u.push_back(in("分组框1", unit("算式解析超级按钮", SuperButton, 371, 69, 68, 20, QStringLiteral("解析"))));

    // Curve fitting.
    u.push_back(unit("曲线拟合分组框", GroupBox, 9, 143, 448, 192, QStringLiteral("曲线拟合")));
    u.push_back(in("曲线拟合分组框",
        unit("二乘曲线拟合单选框", Radio, 8, 16, 96, 24, QStringLiteral("二乘曲线拟合"),
            {{QStringLiteral("checked"), true}})));
    u.push_back(
        in("曲线拟合分组框", unit("三次样条插值单选框", Radio, 108, 16, 96, 24, QStringLiteral("三次样条插值"))));
    u.push_back(
        in("曲线拟合分组框", unit("三次多项式方程单选框", Radio, 207, 16, 112, 24, QStringLiteral("三次多项式方程"))));
    u.push_back(in("曲线拟合分组框", unit("运算超级按钮", SuperButton, 371, 18, 68, 20, QStringLiteral("运算"))));
    u.push_back(in("曲线拟合分组框", unit("透明标签2", TransparentLabel, 17, 42, 76, 19, QStringLiteral("操作值 ↓"))));
    u.push_back(in("曲线拟合分组框", unit("独立变量观察值编辑框", EditBox, 16, 62, 74, 20, {}, kNumberEntry)));
    u.push_back(
        in("曲线拟合分组框", unit("二乘曲线拟合添加超级按钮", SuperButton, 16, 88, 72, 20, QStringLiteral("添加"))));
    u.push_back(
        in("曲线拟合分组框", unit("二乘曲线拟合修改超级按钮", SuperButton, 16, 113, 72, 20, QStringLiteral("修改"))));
    u.push_back(
        in("曲线拟合分组框", unit("二乘曲线拟合删除超级按钮", SuperButton, 16, 138, 72, 20, QStringLiteral("删除"))));
    u.push_back(
        in("曲线拟合分组框", unit("二乘曲线拟合清空超级按钮", SuperButton, 16, 164, 72, 20, QStringLiteral("清空"))));
    u.push_back(
        in("曲线拟合分组框", unit("透明标签", TransparentLabel, 107, 44, 102, 19, QStringLiteral("独立变量观察值↓"))));
    u.push_back(in("曲线拟合分组框", unit("二乘曲线拟合列表框", ListBox, 106, 62, 94, 120)));
    // The y heading and the result heading share the spot at 207; in the two-list layout the
    // result heading moves 100 to the right.
    u.push_back(
        in("曲线拟合分组框", unit("y值透明标签", TransparentLabel, 207, 43, 55, 19, QStringLiteral("y值↓"), kHidden)));
    u.push_back(in("曲线拟合分组框", unit("y值列表框", ListBox, 205, 62, 94, 120, {}, kHidden)));
    u.push_back(
        in("曲线拟合分组框", unit("结果值透明标签", TransparentLabel, 207, 40, 55, 19, QStringLiteral("结果值 ↓"))));
    u.push_back(in("曲线拟合分组框",
        unit("曲线拟合结果值编辑框", EditBox, 206, 62, 235, 120, {},
            {{QStringLiteral("multiLine"), true}, {QStringLiteral("readOnly"), true},
                {QStringLiteral("vScroll"), true}})));
    return s;
}

// Converts every item text, in list order.
std::vector<double> numbersOf(const QStringList& texts)
{
    std::vector<double> v;
    v.reserve(std::size_t(texts.size()));
    for (const QString& t : texts)
        v.push_back(textToNumber(QStringView(t)));
    return v;
}

// Round-trips a typed text through its number, so the list stores the number's own text.
QString textOfNumberIn(const QString& text)
{
    return numberToQText(textToNumber(QStringView(text)));
}

// The routines of one open window.
class FittingRoutines {
public:
    explicit FittingRoutines(Window& w) : w_(w) { }

    void created()
    {
        // Both flags are reset because they survive closing: a new window starts in the spec's
        // single-list layout with the x list as target.
        globals().gFitXListActive = 1;
        globals().gFitTwoListLayout = 0;
    }

    void computeIntegral()
    {
        // The checks run in this order and stop at the first one that fails, each with a warning
        // box.
        if (w_.unit(kExpressionBox).text().isEmpty()) {
            messageBox(QStringLiteral("没有要解析的计算表达"), Buttons::Ok, Icon::Warning);
            return;
        }
        // The bound must be above 1e-7: 1e-7 itself counts as nothing.
        if (!(textToNumber(QStringView(w_.unit(kBoundBox).text())) > 1e-7)) {
            messageBox(QStringLiteral("误差必需大于0"), Buttons::Ok, Icon::Warning);
            return;
        }
        const double upper = textToNumber(QStringView(w_.unit(kUpperBox).text()));
        const double lower = textToNumber(QStringView(w_.unit(kLowerBox).text()));
        // The bound is read again rather than kept from the check; both reads convert the same
        // text.
        const double bound = textToNumber(QStringView(w_.unit(kBoundBox).text()));
        const QString expression = w_.unit(kExpressionBox).text();
        const ExpressionIntegrator integrator;
        double result = 0.0;
        // Upper goes before lower, matching integrateExpression's parameter order.
        const int ok = integrator.integrateExpression(expression, upper, lower, bound, result);
        // A failed integration shows the failure text in the result box instead of a number.
        w_.unit(kIntegralBox).setText(ok ? numberToQText(result) : QStringLiteral("解析失败"));
    }

    void selectSingleListMode(const QString& heading)
    {
        // The caption tells which mode is on, because the least-squares and spline radios pass
        // different headings.
        w_.unit(kXHeading).setCaption(heading);
        w_.unit(kFitResultBox).setText(QString());
        // The x list becomes the target even if the y list had the focus last.
        globals().gFitXListActive = 1;
        // Only a two-list layout is undone, so switching between the two single-list radios moves
        // nothing.
        if (globals().gFitTwoListLayout == 1) {
            Unit& label = w_.unit(kResultHeading);
            Unit& box = w_.unit(kFitResultBox);
            // The label moves first because the box takes its new left. Example: the label goes
            // from 307 to 207, and the box takes left 207 and widens from 135 to 235.
            label.move(label.left() - kTwoListShift);
            box.move(label.left(), {}, box.width() + kTwoListShift);
            // Hiding the y list and its heading brings back the spec's single-list look.
            w_.unit(kYList).setVisible(false);
            w_.unit(kYHeading).setVisible(false);
            globals().gFitTwoListLayout = 0;
        }
    }

    void selectPolynomialMode()
    {
        w_.unit(kFitResultBox).setText(QString());
        // The guard stops a second click on the same radio from shifting again; without it the
        // label would go from 307 to 407.
        if (globals().gFitTwoListLayout == 0) {
            Unit& label = w_.unit(kResultHeading);
            Unit& box = w_.unit(kFitResultBox);
            label.move(label.left() + kTwoListShift);
            // Example: the label goes from 207 to 307, and the box moves to 307 and narrows from
            // 235 to 135, keeping about the same right edge.
            box.move(label.left(), {}, box.width() - kTwoListShift);
        }
        w_.unit(kXHeading).setCaption(QStringLiteral("x值 ↓"));
        // Edits go to the x list first; a click on the now shown y list switches them.
        globals().gFitXListActive = 1;
        w_.unit(kYList).setVisible(true);
        w_.unit(kYHeading).setVisible(true);
        globals().gFitTwoListLayout = 1;
    }

    // Flag 1 means the x list; any other value means the y list.
    Unit& targetList() const { return w_.unit(globals().gFitXListActive == 1 ? kXList : kYList); }

    void addItem()
    {
        Unit& box = w_.unit(kOperandBox);
        // No count limit applies here; the operand box is emptied and refocused for the next
        // value.
        targetList().addItem(textOfNumberIn(box.text()));
        box.setText(QString());
        box.setFocus();
    }

    void modifyItem()
    {
        Unit& list = targetList();
        // Without a selection (-1) the list is unchanged; otherwise the new text is the normalized
        // number.
        if (list.selection() >= 0)
            list.setItemText(list.selection(), textOfNumberIn(w_.unit(kOperandBox).text()));
    }

    void deleteItem()
    {
        Unit& list = targetList();
        if (list.selection() >= 0)
            list.removeItem(list.selection());
        // The last item is selected afterwards, which is -1 once the list is empty.
        list.setSelection(list.count() - 1);
    }

    void clearList() { targetList().clearItems(); }

    void computeFit()
    {
        // A new fitter is made at each click, drawing from the runtime's random source in the
        // range 0 to kFitRandomMax.
        const CurveFitter fitter([] { return randomNumber(0, kFitRandomMax); });
        // The x list is read in every mode; the y list is read only for the polynomial fit.
        const std::vector<double> x = numbersOf(w_.unit(kXList).items());
        QString text;
        // The radios are tested in this order; with none checked, the click leaves the result box
        // unchanged.
        if (w_.unit(kLeastSquaresRadio).checked())
            text = fitter.leastSquaresFit(x);
        else if (w_.unit(kSplineRadio).checked())
            text = fitter.cubicSplineValue(x);
        else if (w_.unit(kPolynomialRadio).checked())
            text = fitter.cubicPolynomialFit(x, numbersOf(w_.unit(kYList).items()));
        else
            return;
        Unit& box = w_.unit(kFitResultBox);
        box.setText(QString());
        // An empty text from the fitter, meaning no x values or a refused fit, shows the error
        // text instead.
        box.setText(text.isEmpty() ? QStringLiteral("运算错误") : text);
    }

private:
    Window& w_;
};

void bindFittingWindow(Window& w)
{
    // One shared object serves every handler of this window and lives as long as the last lambda
    // that holds it.
    auto r = std::make_shared<FittingRoutines>(w);
    w.on(Event::Created, [r] { r->created(); });
    w.on(QStringLiteral("帮助按钮"), Event::Clicked, [] { showTextInNotepad(expressionFittingHelpText()); });
    w.on(QStringLiteral("关闭按钮"), Event::Clicked, [&w] { destroyWindow(w); });
    w.on(QStringLiteral("算式解析超级按钮"), Event::Clicked, [r] { r->computeIntegral(); });
    w.on(kLeastSquaresRadio, Event::Clicked, [r] { r->selectSingleListMode(QStringLiteral("独立变量观察值↓")); });
    w.on(kSplineRadio, Event::Clicked, [r] { r->selectSingleListMode(QStringLiteral("x值 ↓")); });
    w.on(kPolynomialRadio, Event::Clicked, [r] { r->selectPolynomialMode(); });
    // Focus on a list picks the target of the next add, modify, delete or clear.
    w.on(kXList, Event::GotFocus, [] { globals().gFitXListActive = 1; });
    w.on(kYList, Event::GotFocus, [] { globals().gFitXListActive = 0; });
    w.on(QStringLiteral("二乘曲线拟合添加超级按钮"), Event::Clicked, [r] { r->addItem(); });
    w.on(QStringLiteral("二乘曲线拟合修改超级按钮"), Event::Clicked, [r] { r->modifyItem(); });
    w.on(QStringLiteral("二乘曲线拟合删除超级按钮"), Event::Clicked, [r] { r->deleteItem(); });
    w.on(QStringLiteral("二乘曲线拟合清空超级按钮"), Event::Clicked, [r] { r->clearList(); });
    w.on(QStringLiteral("运算超级按钮"), Event::Clicked, [r] { r->computeFit(); });
}

} // namespace

const WindowSpec& expressionFittingWindowSpec()
{
    // Built on the first call; later calls return the same spec.
    static const WindowSpec spec = buildSpec();
    return spec;
}

QString expressionFittingHelpText()
{
    return helpTextFromLines({
        {0, "************算式解析************"},
        {4, "1.计算表达式：必须输入要解析的表达式。"},
        {6, "支持各种复杂的积分表达式，可含任何数学函数，如 3*exp(x)*tan(x)/(8+log(x))。"},
        {0, ""},
        {4, "2.积分上限：必须输入积分的上限"},
        {0, ""},
        {4, "3.积分下限：必须输入积分的下限（如果“积分上限”小于“积分下限”结果为负数，相等为0，否则为正数）"},
        {0, ""},
        {4, "4.误差：必须输入解析的误差，误差必须大于0"},
        {0, ""},
        {4, "5.解析：一切输入无误后，开始运算解析求值"},
        {0, ""},
        {4, "6.结果值：程序输出解析结果"},
        {0, ""},
        {0, "************曲线拟合************"},
        {0, "操作：添加：添加操作值，修改：将指定数据修改为操作值，删除：删除指定数据，清空：删除所有数据"},
        {4, "一.二乘曲线拟合"},
        {4, "1.独立变量观察：是一个一维数组，通过操作值进行操作"},
        {0, ""},
        {4, "2.运算：开始运算求值"},
        {0, ""},
        {4, "3.结果值：程序输出拟合后的结果"},
        {0, ""},
        {4, "二.三次样条插值"},
        {4, "1.x值：是一个一维数组，离散数据集的x值。用来确定在计算过程中使用哪个样条区间。通过操作值进行操作"},
        {0, ""},
        {4, "2.运算：开始运算求值"},
        {0, ""},
        {4, "3.结果值：程序输出拟合后的结果"},
        {0, ""},
        {4, "三.三次多项式方程"},
        {4, "1.x值：是一个一维数组，离散数据的x值。通过操作值进行操作(单击x值列表框时对x值进行操作)"},
        {0, ""},
        {4, "2.y值：是一个一维数组，离散数据集的y值。通过操作值进行操作(单击y值列表框时对x值进行操作)"},
        {0, ""},
        {4, "4.运算：开始运算求值"},
        {0, ""},
        {4, "5.结果值：程序输出拟合后的结果"},
    });
}

void registerExpressionFittingWindow()
{
    // The resource is initialized on each call, but the window type is registered only once, under
    // the name buildSpec sets.
    initFittingPictures();
    if (!isWindowTypeRegistered(QStringLiteral("ExpressionFittingWindow")))
        registerWindowType(expressionFittingWindowSpec(), bindFittingWindow);
}

} // namespace yz::calc
