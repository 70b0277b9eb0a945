/*
 * Builds the matrix window's layout and wires its events to MatrixWindowRoutines, which works on
 * one window and on the program-wide CalculatorGlobals. The four matrix buttons read the boxes as
 * MatrixText, store the operands in the globals and show the MatrixOps result. The scalar part
 * runs in order: 创建 sizes the shared scalar array and fills the row list, picking a row lists that
 * row's values, picking a value copies it to the operand box, and editing that box writes the
 * element back. The scalar-product button then scales the whole array. Registration loads the
 * picture resource and hands the spec and the binder to the window registry.
 */
#include "calculator/matrixwindow.h"

#include "calculator/calcglobals.h"
#include "calculator/helptext.h"
#include "calculator/matrixops.h"
#include "calculator/parts.h"
#include "core/fileops.h"
#include "core/numtext.h"
#include "core/runfolder.h"
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <cmath>
#include <limits>
#include <new>

// The pictures live in a static library: their resource is brought in by hand.
static void initMatrixPictures()
{
    // Q_INIT_RESOURCE has to run outside any namespace, so it sits in this free function rather
    // than in registerMatrixWindow.
    Q_INIT_RESOURCE(matrixpictures);
}

namespace yz::calc {

using namespace yz::gui;

namespace {

const QString kWindowName = QStringLiteral("MatrixWindow");
// These names must equal the unit names given in buildSpec, because handlers and lookups find
// units by name; kGroup is the parent of the units that inGroup adds.
const QString kGroup = QStringLiteral("分组框1");
const QString kMatrix1Box = QStringLiteral("矩阵1编辑框");
const QString kMatrix2Box = QStringLiteral("矩阵2编辑框");
const QString kResultBox = QStringLiteral("结果编辑框");
const QString kRowList = QStringLiteral("第一维列表框");
const QString kValueList = QStringLiteral("第二维列表框");
const QString kOperandBox = QStringLiteral("操作值编辑框");
const QString kRowsBox = QStringLiteral("第一维编辑框");
const QString kColsBox = QStringLiteral("第二维编辑框");
const QString kScalarBox = QStringLiteral("标量编辑框");

// Wraps unitSpec with UTF-8 names and captions, and the parent name defaults to empty.
UnitSpec unit(const char* name, const char* type, int l, int t, int w, int h, const char* caption = "",
    QVariantMap props = {}, const QString& parent = {})
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), type, l, t, w, h, QString::fromUtf8(caption), std::move(props));
    u.parent = parent;
    return u;
}

UnitSpec inGroup(
    const char* name, const char* type, int l, int t, int w, int h, const char* caption = "", QVariantMap props = {})
{
    return unit(name, type, l, t, w, h, caption, std::move(props), kGroup);
}

QVariantMap entry(const char* kind)
{
    return {{QStringLiteral("entry"), QString::fromUtf8(kind)}};
}

// MatrixText pads every value to one width; a font of one width shows its columns.
const QString kColumnFont = QStringLiteral("Noto Sans Mono CJK SC");

// The matrix boxes scroll both ways and take whole-number entry, and onMatrixCharInput further
// limits typing to digits and editing keys, with a comma appended at the end.
QVariantMap matrixBox()
{
    return {{QStringLiteral("multiLine"), true}, {QStringLiteral("fontFamily"), kColumnFont},
        {QStringLiteral("hScroll"), true}, {QStringLiteral("vScroll"), true},
        {QStringLiteral("entry"), QStringLiteral("wholeNumber")}};
}

WindowSpec buildSpec()
{
    using namespace unit_types;
    WindowSpec s;
    s.name = kWindowName;
    s.caption = QStringLiteral("矩阵运算");
    s.width = 535;
    s.height = 375;
    // With no frame, the top row of the label and the ? and × buttons stands in for the caption
    // bar.
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 18;
    s.backgroundColor = QStringLiteral("#cfebec");
    s.background = QStringLiteral(":/matrix/background.png");
    auto& u = s.units;
    u.push_back(unit("标签", Label, 4, 3, 527, 15, "矩阵运算"));
    u.push_back(unit("帮助按钮", SuperButton, 502, 3, 14, 15, "?"));
    u.push_back(unit("关闭按钮", SuperButton, 517, 3, 14, 15, "×"));

    u.push_back(unit("分组框1", GroupBox, 11, 22, 261, 208));
    u.push_back(inGroup("透明标签1", TransparentLabel, 8, 11, 64, 21, "操作值↓"));
    u.push_back(inGroup("操作值编辑框", EditBox, 8, 34, 78, 18, "", entry("number")));
    u.push_back(inGroup("透明标签2", TransparentLabel, 94, 15, 144, 14, "第一维 　     第二维"));
    u.push_back(inGroup("第一维列表框", ListBox, 94, 34, 76, 136));
    u.push_back(inGroup("第二维列表框", ListBox, 176, 34, 76, 136));
    u.push_back(inGroup("透明标签3", TransparentLabel, 9, 59, 44, 14, "第一维:"));
    u.push_back(inGroup("第一维编辑框", EditBox, 8, 79, 78, 18));
    u.push_back(inGroup("透明标签4", TransparentLabel, 8, 104, 41, 19, "第二维:"));
    u.push_back(inGroup("第二维编辑框", EditBox, 8, 127, 78, 18));
    u.push_back(inGroup("创建超级按钮", SuperButton, 13, 151, 69, 18, "创  建"));
    u.push_back(inGroup("矩阵标量乘积超级按钮", SuperButton, 12, 177, 80, 21, "矩阵标量乘积"));
    u.push_back(inGroup("透明标签5", TransparentLabel, 104, 180, 64, 19, "标量操作数"));
    u.push_back(inGroup("标量编辑框", EditBox, 177, 178, 76, 20, "", entry("number")));

    u.push_back(unit("透明标签7", TransparentLabel, 280, 25, 40, 16, "矩阵1"));
    u.push_back(unit("矩阵1编辑框", EditBox, 280, 40, 242, 72, "", matrixBox()));
    u.push_back(unit("透明标签9", TransparentLabel, 280, 115, 40, 15, "矩阵2"));
    u.push_back(unit("矩阵2编辑框", EditBox, 280, 129, 242, 72, "", matrixBox()));
    u.push_back(unit("矩阵相加超级按钮", SuperButton, 280, 210, 57, 18, "矩阵相加"));
    u.push_back(unit("矩阵相乘超级按钮", SuperButton, 341, 210, 57, 18, "矩阵相乘"));
    u.push_back(unit("矩阵转置超级按钮", SuperButton, 403, 210, 57, 18, "矩阵转置"));
    u.push_back(unit("实矩阵逆超级按钮", SuperButton, 464, 210, 57, 18, "实矩阵逆"));
    // The label's place lies inside the result box; made first, it stays beneath the box so
    // that it never hides a result.
    u.push_back(unit("透明标签6", TransparentLabel, 14, 281, 65, 18, "结果↓↓"));
    u.push_back(unit("结果编辑框", EditBox, 11, 240, 511, 121,
        "“矩阵转置”与“实矩阵逆”只需一个一维数组即可，本程序设置为“矩阵一”.",
        {{QStringLiteral("multiLine"), true}, {QStringLiteral("fontFamily"), kColumnFont},
            {QStringLiteral("readOnly"), true}, {QStringLiteral("vScroll"), true}}));
    return s;
}

const MatrixOps& matrixOps()
{
    // Falls back to a static idle object when the globals hold no MatrixOps, so every call gets a
    // valid reference.
    static const MatrixOps idle;
    const auto& ops = globals().gMatrixOps;
    return ops ? *ops : idle;
}

// Truncated toward zero; values past the range of a whole number stay past the cap.
int wholePart(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// Holds only a reference to its window. bindMatrixWindow shares one instance among all handlers
// through a shared_ptr, so it lives as long as those handlers do.
class MatrixWindowRoutines {
public:
    explicit MatrixWindowRoutines(Window& w) : w_(w) { }

    // Reads a box and converts its LF breaks into the CR LF that MatrixText needs.
    QString box(const QString& name) { return matrixTextFromWidget(w_.unit(name).text()); }
    void showResult(const QString& matrixText) { w_.unit(kResultBox).setText(matrixTextToWidget(matrixText)); }

    void computeMatrixSum()
    {
        CalculatorGlobals& g = globals();
        // The operands are stored in the globals before the calculation, so the last inputs stay
        // available across the program.
        g.gMatrix1Text = box(kMatrix1Box);
        g.gMatrix2Text = box(kMatrix2Box);
        showResult(addMatrices(matrixOps(), g.gMatrix1Text, g.gMatrix2Text));
    }

    void computeMatrixProduct()
    {
        CalculatorGlobals& g = globals();
        g.gMatrix1Text = box(kMatrix1Box);
        g.gMatrix2Text = box(kMatrix2Box);
        showResult(multiplyMatrices(matrixOps(), g.gMatrix1Text, g.gMatrix2Text));
    }

    // Transpose and inverse need one matrix; the window takes the first box for it.
    void computeMatrixTranspose()
    {
        globals().gMatrix1Text = box(kMatrix1Box);
        showResult(transposeMatrix(matrixOps(), globals().gMatrix1Text));
    }

    void computeMatrixInverse()
    {
        globals().gMatrix1Text = box(kMatrix1Box);
        showResult(invertMatrix(matrixOps(), globals().gMatrix1Text));
    }

    void createScalarMatrix()
    {
        CalculatorGlobals& g = globals();
        Unit& rowList = w_.unit(kRowList);
        rowList.clearItems();
        w_.unit(kValueList).clearItems();
        // Truncation makes "3.7" give 3 rows. The globals take the new sizes even when they are
        // refused below.
        g.gScalarRows = wholePart(yz::textToNumber(w_.unit(kRowsBox).text()));
        g.gScalarCols = wholePart(yz::textToNumber(w_.unit(kColsBox).text()));
        // Zero, negatives and anything over kMaxScalarDimension are refused. Both lists stay
        // cleared and the previous array stays in place.
        const auto fits = [](int n) { return n > 0 && n <= kMaxScalarDimension; };
        if (!fits(g.gScalarRows) || !fits(g.gScalarCols)) {
            refuseDimensions();
            return;
        }
        // Even an array within the bound may fail to allocate, and bad_alloc is reported as the
        // same refusal.
        try {
            g.gScalarMatrix = DoubleArray(std::size_t(g.gScalarRows), std::size_t(g.gScalarCols));
        } catch (const std::bad_alloc&) {
            refuseDimensions();
            return;
        }
        // Row items are numbered from 1, while the list index that onScalarRowSelected uses as the
        // array row starts at 0.
        for (int i = 1; i <= g.gScalarRows; ++i)
            rowList.addItem(QString::number(i));
    }

    void onScalarRowSelected(int index)
    {
        // A negative index means no row is selected, as after the lists are cleared.
        if (index < 0)
            return;
        const CalculatorGlobals& g = globals();
        Unit& valueList = w_.unit(kValueList);
        valueList.clearItems();
        const DoubleArray& m = g.gScalarMatrix;
        // Columns are listed up to both the array's count and gScalarCols, which can differ after
        // a refused 创建 changed gScalarCols but kept the old array.
        if (std::size_t(index) < m.rows && m.consistent())
            for (std::size_t j = 0; j < m.cols && int(j) < g.gScalarCols; ++j)
                valueList.addItem(yz::numberToQText(m.at(std::size_t(index), j)));
        valueList.setSelection(0);
        w_.unit(kOperandBox).setText(QString());
    }

    void onScalarColumnSelected(int index)
    {
        // An index of -1 (no selection) leaves the operand box as it is.
        if (index >= 0)
            w_.unit(kOperandBox).setText(w_.unit(kValueList).itemText(index));
    }

    void onScalarOperandChanged()
    {
        const int row = w_.unit(kRowList).selection();
        const int col = w_.unit(kValueList).selection();
        // Both lists need a selection: the row list picks the array row and the value list picks
        // the element in it.
        if (row < 0 || col < 0)
            return;
        double v = yz::textToNumber(w_.unit(kOperandBox).text());
        // A number past the range of a double is no value the element can take.
        if (!std::isfinite(v))
            return;
        v += 0.0; // no negative zero in the array
        DoubleArray& m = globals().gScalarMatrix;
        // The bounds are checked before anything is written, and the list item changes only when
        // the element does, so the list and the array stay in step.
        if (std::size_t(row) >= m.rows || std::size_t(col) >= m.cols || !m.consistent())
            return;
        w_.unit(kValueList).setItemText(col, yz::numberToQText(v));
        m.at(std::size_t(row), std::size_t(col)) = v;
    }

    void computeScalarProduct()
    {
        // The factor comes from the scalar box, and the operand is the shared array built by 创建,
        // not a matrix box.
        const double s = yz::textToNumber(w_.unit(kScalarBox).text());
        showResult(scaleMatrix(matrixOps(), globals().gScalarMatrix, s));
    }

    // A typed comma (or any full-width character, whose legacy code starts with the byte 0xA3)
    // puts one "," at the end of the text, wherever the caret is; the box takes digits only.
    void onMatrixCharInput(const QString& boxName, EventArgs& a)
    {
        if (a.code == ',' || a.code == 0xA3) {
            Unit& b = w_.unit(boxName);
            b.setText(b.text() + QLatin1Char(','));
            b.setSelectionStart(-1);
        }
        // Control characters below 0x20 (Backspace, Enter, Ctrl shortcuts) and DEL pass. Every
        // other character is vetoed, including the comma, which has already been appended above.
        const bool digit = a.code >= '0' && a.code <= '9';
        const bool editingKey = a.code < 0x20 || a.code == 0x7f;
        if (!digit && !editingKey)
            a.veto = true;
    }

    void showMatrixHelp()
    {
        // The built-in text shows first, and the help document in the run folder also opens when
        // it exists.
        showTextInNotepad(matrixHelpText());
        const QString document = yz::runPath(QStringLiteral("\\帮助\\矩阵运算.txt"));
        if (yz::fileExists(document))
            startProgram(textViewerProgram(), {document}, QString());
    }

private:
    static void refuseDimensions()
    {
        // One message serves zero, negative, oversized and unallocatable dimensions alike.
        messageBox(QStringLiteral("错误：第一维或第二维存在0成员"), Buttons::Ok, Icon::Stop);
    }

    Window& w_;
};

void bindMatrixWindow(Window& w)
{
    auto r = std::make_shared<MatrixWindowRoutines>(w);
    const std::pair<const char*, void (MatrixWindowRoutines::*)()> buttons[] = {
        {"矩阵相加超级按钮", &MatrixWindowRoutines::computeMatrixSum},
        {"矩阵相乘超级按钮", &MatrixWindowRoutines::computeMatrixProduct},
        {"矩阵转置超级按钮", &MatrixWindowRoutines::computeMatrixTranspose},
        {"实矩阵逆超级按钮", &MatrixWindowRoutines::computeMatrixInverse},
        {"创建超级按钮", &MatrixWindowRoutines::createScalarMatrix},
        {"矩阵标量乘积超级按钮", &MatrixWindowRoutines::computeScalarProduct},
        {"帮助按钮", &MatrixWindowRoutines::showMatrixHelp},
    };
    // Each button name is bound to its member function and called through the pointer to member.
    for (const auto& [name, fn] : buttons)
        w.on(QString::fromUtf8(name), Event::Clicked, [r, fn] { ((*r).*fn)(); });
    w.on(kRowList, Event::SelectionChanged, [r](EventArgs& a) { r->onScalarRowSelected(a.index); });
    w.on(kValueList, Event::SelectionChanged, [r](EventArgs& a) { r->onScalarColumnSelected(a.index); });
    w.on(kOperandBox, Event::ContentChanged, [r] { r->onScalarOperandChanged(); });
    // boxName is captured by value, so each handler appends its comma to its own box.
    for (const QString& boxName : {kMatrix1Box, kMatrix2Box})
        w.on(boxName, Event::CharInput, [r, boxName](EventArgs& a) { r->onMatrixCharInput(boxName, a); });
    w.on(QStringLiteral("关闭按钮"), Event::Clicked, [&w] { destroyWindow(w); });
}

} // namespace

const WindowSpec& matrixWindowSpec()
{
    // Built once, on first use, and shared by every window of this type.
    static const WindowSpec spec = buildSpec();
    return spec;
}

QString matrixHelpText()
{
    const char* lines[] = {
        "--------- 矩阵运算 -----------",
        "矩阵标量乘积运算:",
        "1.在第一维编辑框中添写第一维数组行数.",
        "2.在第二维编辑框中添写第二维数组列数.",
        "3.单击创建按钮生成二维数组.",
        "4.可以在操作值编辑框中修改第二维的数值.",
        "5.在矩阵标量数编辑框中输入矩阵标量数,单击矩阵标量乘积按钮求出标量数.",
        "矩阵运算:",
        "1.在矩阵1编辑框中添写矩阵数组,数值之间用逗号分开.",
        "2.矩阵2编辑框同上.",
        "3.单击矩阵相加按钮、矩阵相乘按钮、矩阵转置按钮、实矩阵逆按钮进行矩阵运算,结果显示在下方大编辑框中.",
        "4.“矩阵转置”与“实矩阵逆”只需一个一维数组即可，本程序设置为“矩阵一”.",
    };
    QStringList parts;
    for (const char* line : lines)
        parts << QString::fromUtf8(line);
    // Lines are separated by an empty line (CR LF twice), unlike the single CR LF of
    // helpTextFromLines.
    return parts.join(QStringLiteral("\r\n\r\n"));
}

void registerMatrixWindow()
{
    // The resource is loaded before the spec's ":/matrix/background.png" can be used.
    initMatrixPictures();
    registerWindowType(matrixWindowSpec(), bindMatrixWindow);
}

} // namespace yz::calc
