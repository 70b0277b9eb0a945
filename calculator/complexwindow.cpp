/*
 * Declares the complex window's layout and binds its seven operation buttons. The five two-operand
 * buttons read both operand boxes and fill the real and imaginary boxes; the two one-operand
 * buttons read one box and fill the result box. Every call goes through complexOps, which falls
 * back to a local idle object when the global pointer is empty. registerComplexWindow loads the
 * picture resource and registers the type without checking whether it is already registered. The
 * help text is assembled from a section table instead of one literal.
 */
#include "calculator/complexwindow.h"

#include "calculator/calcglobals.h"
#include "calculator/complexops.h"
#include "calculator/helptext.h"
#include "calculator/parts.h"
#include "core/numtext.h"
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <cmath>

// The pictures live in a static library: their resource is brought in by hand.
static void initComplexPictures()
{
    Q_INIT_RESOURCE(matrixpictures);
}

namespace yz::calc {

using namespace yz::gui;

namespace {

const QString kWindowName = QStringLiteral("ComplexWindow");
const QString kOperand1Box = QStringLiteral("复数数据1编辑框");
const QString kOperand2Box = QStringLiteral("复数数据2编辑框");
const QString kRealBox = QStringLiteral("实数部分编辑框");
const QString kImaginaryBox = QStringLiteral("虚数部分编辑框");
const QString kOperandBox = QStringLiteral("复数数据编辑框");
const QString kResultBox = QStringLiteral("结果编辑框");

// Unlike the calculus window's helper, the parent comes after the caption here, so units outside
// any group box can omit it.
UnitSpec unit(const char* name, const char* type, int l, int t, int w, int h, const char* caption = "",
    const char* parent = "", QVariantMap props = {})
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), type, l, t, w, h, QString::fromUtf8(caption), std::move(props));
    u.parent = QString::fromUtf8(parent);
    return u;
}

// These shared maps are passed by value, so each unit gets its own copy.
const QVariantMap kNumberEntry = {{QStringLiteral("entry"), QStringLiteral("number")}};
const QVariantMap kReadOnly = {{QStringLiteral("readOnly"), true}};

WindowSpec buildSpec()
{
    using namespace unit_types;
    WindowSpec s;
    s.name = kWindowName;
    s.caption = QStringLiteral("复数运算");
    s.width = 378;
    s.height = 297;
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 18;
    s.backgroundColor = QStringLiteral("#cfebec");
    s.background = QStringLiteral(":/complex/background.png");
    auto& u = s.units;
    u.push_back(unit("标签", Label, 4, 3, 371, 15, "复数运算"));
    u.push_back(unit("帮助按钮", SuperButton, 346, 3, 14, 15, "?"));
    u.push_back(unit("关闭按钮", SuperButton, 361, 3, 14, 15, "×"));

    u.push_back(unit("分组框3", GroupBox, 13, 25, 352, 176, "复数运算"));
    u.push_back(unit("透明标签1", TransparentLabel, 9, 14, 64, 24, "复数数据1", "分组框3"));
    u.push_back(unit("复数数据1编辑框", EditBox, 73, 15, 181, 20, "", "分组框3", kNumberEntry));
    u.push_back(unit("透明标签2", TransparentLabel, 9, 41, 64, 24, "复数数据2", "分组框3"));
    u.push_back(unit("复数数据2编辑框", EditBox, 73, 42, 181, 20, "", "分组框3", kNumberEntry));
    u.push_back(unit("分组框1", GroupBox, 8, 83, 246, 74, "结果", "分组框3"));
    u.push_back(unit("透明标签3", TransparentLabel, 8, 14, 49, 24, "实数部分", "分组框1"));
    u.push_back(unit("实数部分编辑框", EditBox, 69, 16, 165, 20, "", "分组框1", kReadOnly));
    u.push_back(unit("透明标签4", TransparentLabel, 8, 41, 49, 24, "虚数部分", "分组框1"));
    u.push_back(unit("虚数部分编辑框", EditBox, 69, 43, 165, 20, "", "分组框1", kReadOnly));
    u.push_back(unit("相加超级按钮", SuperButton, 266, 15, 72, 20, "相  加", "分组框3"));
    u.push_back(unit("相减超级按钮", SuperButton, 266, 46, 72, 20, "相  减", "分组框3"));
    u.push_back(unit("相乘超级按钮", SuperButton, 266, 78, 72, 20, "相  乘", "分组框3"));
    u.push_back(unit("相除超级按钮", SuperButton, 266, 110, 72, 20, "相  除", "分组框3"));
    u.push_back(unit("求复数指数超级按钮", SuperButton, 266, 142, 72, 20, "求复数指数", "分组框3"));

    u.push_back(unit("分组框2", GroupBox, 13, 202, 352, 80));
    u.push_back(unit("透明标签5", TransparentLabel, 8, 16, 52, 22, "复数数据", "分组框2"));
    u.push_back(unit("复数数据编辑框", EditBox, 69, 16, 181, 20, "", "分组框2", kNumberEntry));
    u.push_back(unit("透明标签6", TransparentLabel, 8, 48, 52, 22, "结  果", "分组框2"));
    u.push_back(unit("结果编辑框", EditBox, 69, 48, 181, 20, "", "分组框2", kReadOnly));
    u.push_back(unit("求复数长度超级按钮", SuperButton, 266, 17, 71, 21, "求复数长度", "分组框2"));
    u.push_back(unit("求复数极角超级按钮", SuperButton, 266, 49, 71, 21, "求复数极角", "分组框2"));
    return s;
}

// The functions in complexops ignore the object they are given, so the idle fallback gives the
// same results as the global one.
const ComplexOps& complexOps()
{
    static const ComplexOps idle;
    const auto& ops = globals().gComplexOps;
    return ops ? *ops : idle;
}

using TwoOperandMethod = void (*)(const ComplexOps&, double, double, double&, double&);
using OneOperandMethod = double (*)(const ComplexOps&, double);

double numberIn(Window& w, const QString& box)
{
    return yz::textToNumber(w.unit(box).text());
}

void computeTwoOperands(Window& w, TwoOperandMethod method)
{
    double re = 0;
    double im = 0;
    method(complexOps(), numberIn(w, kOperand1Box), numberIn(w, kOperand2Box), re, im);
    // A result with a part that is no finite number is no result at all.
    if (!std::isfinite(re) || !std::isfinite(im))
        re = im = std::nan("");
    w.unit(kRealBox).setText(complexResultText(re));
    w.unit(kImaginaryBox).setText(complexResultText(im));
}

void computeOneOperand(Window& w, OneOperandMethod method)
{
    // Only one value comes back, so a non-finite length or angle shows as "Error" in the single
    // result box.
    w.unit(kResultBox).setText(complexResultText(method(complexOps(), numberIn(w, kOperandBox))));
}

void bindComplexWindow(Window& w)
{
    // The names here must match the unit names in buildSpec exactly, or the handler is bound to no
    // button.
    const std::pair<const char*, TwoOperandMethod> twoOperandButtons[] = {
        {"相加超级按钮", &addComplex},
        {"相减超级按钮", &subtractComplex},
        {"相乘超级按钮", &multiplyComplex},
        {"相除超级按钮", &divideComplex},
        {"求复数指数超级按钮", &powerComplex},
    };
    for (const auto& [name, method] : twoOperandButtons)
        w.on(QString::fromUtf8(name), Event::Clicked, [&w, method] { computeTwoOperands(w, method); });
    w.on(QStringLiteral("求复数长度超级按钮"), Event::Clicked, [&w] { computeOneOperand(w, &complexLength); });
    w.on(QStringLiteral("求复数极角超级按钮"), Event::Clicked, [&w] { computeOneOperand(w, &complexPolarAngle); });
    w.on(QStringLiteral("帮助按钮"), Event::Clicked, [] { showTextInNotepad(complexHelpText()); });
    w.on(QStringLiteral("关闭按钮"), Event::Clicked, [&w] { destroyWindow(w); });
}

} // namespace

const WindowSpec& complexWindowSpec()
{
    static const WindowSpec spec = buildSpec();
    return spec;
}

QString complexHelpText()
{
    // Each section adds an empty line, its title indented by three tabs and three spaces, another
    // empty line and its paragraph, plus one more empty line when extraEmptyLine is set.
    struct Section {
        const char* title;
        const char* paragraph;
        bool extraEmptyLine;
    };
    const Section sections[] = {
        {"复数相加",
            "将被加数添到复数数据1编辑框中，将加数添到复数数据2编辑框中,"
            "点击相加按钮。实数部分编辑框得出相加结果的实数部分，虚数部分编辑框得出相加结果的虚数部分。",
            false},
        {"复数相减",
            "将被减数添到复数数据1编辑框中，将减数添到复数数据2编辑框中，点击相减按钮。实数部分编辑框得出相减结果的实数"
            "部分，虚数部分编辑框得出相减结果的虚数部分。",
            true},
        {"复数相乘",
            "将被乘数添到复数数据1编辑框中，将乘数添到复数数据2编辑框中，点击相乘按钮。实数部分编辑框得出相乘结果的实数"
            "部分，虚数部分编辑框得出相乘结果的虚数部分。"
            "                           ",
            false},
        {"复数相除",
            "将被除数添到复数数据1编辑框中，将除数添到复数数据2编辑框中，点击相除按钮。实数部分编辑框得出相除结果的实数"
            "部分，虚数部分编辑框得出相除结果的虚数部分。",
            false},
        {"求复数指数",
            "将数据1添到复数数据1编辑框中，将数据2添到复数数据2编辑框中，点击求复数指数按钮。实数部分编辑框得出求复数指"
            "数结果的实数部分，虚数部分编辑框得出求复数指数结果的虚数部分。",
            false},
        {"求复数长度", "将数据添到复数数据编辑框中。点击求复数长度按钮。结果编辑框得出复数长度。", true},
        {"求复数极角", "将数据添到复数数据编辑框中。点击求复数极角按钮。结果编辑框得出复数极角。", false},
    };
    QStringList lines;
    for (const Section& s : sections) {
        lines << QString() << QStringLiteral("\t\t\t   ") + QString::fromUtf8(s.title) << QString()
              << QString::fromUtf8(s.paragraph);
        if (s.extraEmptyLine)
            lines << QString();
    }
    // Joining with CR LF leaves nothing after the last paragraph, and the first empty line makes
    // the text begin with CR LF.
    return lines.join(QStringLiteral("\r\n"));
}

void registerComplexWindow()
{
    initComplexPictures();
    // Unlike registerCalculusWindow, this does not check isWindowTypeRegistered first; whatever
    // registerWindowType does with a repeated name happens on a second call.
    registerWindowType(complexWindowSpec(), bindComplexWindow);
}

} // namespace yz::calc
