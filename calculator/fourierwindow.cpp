// FourierWindow: 1-D transforms of two typed value lists and a 2-D transform of two arrays whose
// sides are powers of two, all run through the program-wide FourierOps object.
#include "calculator/fourierwindow.h"

#include "calculator/calcglobals.h"
#include "calculator/fourierops.h"
#include "calculator/helptext.h"
#include "calculator/parts.h"
#include "core/numtext.h"
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <QStringList>
#include <cmath>

// The pictures live in a static library: their resource is brought in by hand.
static void initFourierPictures()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why this helper is defined
    // before yz::calc opens.
    Q_INIT_RESOURCE(fourierpictures);
}

namespace yz::calc {

using namespace yz::gui;

namespace {

// Units the routines touch.
const QString kRealRadio = QStringLiteral("实数据集单选框");
const QString kImagRadio = QStringLiteral("虚数据集单选框");
const QString kRealList = QStringLiteral("实数集列表框");
const QString kImagList = QStringLiteral("虚数集列表框");
const QString kValueBox = QStringLiteral("数值编辑框");
const QString kForwardRadio = QStringLiteral("傅立叶变换单选框");
const QString kInverseRadio = QStringLiteral("傅立叶反变换单选框");
const QString kWindowedRadio = QStringLiteral("窗口傅立叶单选框");
const QString kPeriodogramRadio = QStringLiteral("求能谱周期图单选框");
const QString kWindowCombo = QStringLiteral("抽样数据窗口组合框");
const QString kIntervalBox = QStringLiteral("时间间隔编辑框");
const QString k2DRealRadio = QStringLiteral("数据集实值单选框");
const QString k2DImagRadio = QStringLiteral("数据集虚值单选框");
const QString kRowList = QStringLiteral("成员数量列表框");
const QString kMemberList = QStringLiteral("成员数据列表框");
const QString kRowsBox = QStringLiteral("第一维编辑框");
const QString kColsBox = QStringLiteral("第二维编辑框");
const QString kMemberBox = QStringLiteral("成员数据编辑框");
const QString kDirectionCombo = QStringLiteral("标志组合框");

// Wraps unitSpec so the table in buildSpec can give names and types as plain UTF-8 literals.
UnitSpec unit(
    const char* name, const char* type, int l, int t, int w, int h, const QString& caption = {}, QVariantMap props = {})
{
    return unitSpec(QString::fromUtf8(name), type, l, t, w, h, caption, std::move(props));
}

// Returns u with its parent set by name, so a spec entry reads as in(parent, unit(...)).
UnitSpec in(const char* parent, UnitSpec u)
{
    u.parent = QString::fromUtf8(parent);
    return u;
}

// Property maps shared by several units: number entry, whole-number entry, and checked at start.
const QVariantMap kNumberEntry{{QStringLiteral("entry"), QStringLiteral("number")}};
const QVariantMap kWholeEntry{{QStringLiteral("entry"), QStringLiteral("wholeNumber")}};
const QVariantMap kChecked{{QStringLiteral("checked"), true}};

// Describes the whole window; fourierWindowSpec builds it once. Routines and bindFourierWindow
// find units by name, so each name here must match the constants above and the names bound to
// events.
WindowSpec buildSpec()
{
    WindowSpec s;
    s.name = QStringLiteral("FourierWindow");
    s.caption = QStringLiteral("傅立叶运算");
    s.width = 546;
    s.height = 431;
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 22;
    s.background = QStringLiteral(":/fourier/background.jpg");
    auto& u = s.units;
    using namespace unit_types;

    // Title strip.
    u.push_back(unit("标签3", TransparentLabel, 4, 4, 537, 15, QStringLiteral("傅 立 叶 运 算")));
    u.push_back(unit("帮助按钮", SuperButton, 512, 4, 14, 15, QStringLiteral("?")));
    u.push_back(unit("关闭按钮", SuperButton, 527, 4, 14, 15, QStringLiteral("×")));

    // One-dimensional transforms.
    u.push_back(unit("分组框1", GroupBox, 16, 33, 250, 377, QStringLiteral("傅立叶(变换、反变换、窗口、能谱周期图)")));
    u.push_back(in("分组框1", unit("实数据集单选框", Radio, 14, 21, 75, 15, QStringLiteral("实数据集"), kChecked)));
    u.push_back(in("分组框1", unit("虚数据集单选框", Radio, 130, 21, 75, 15, QStringLiteral("虚数据集"))));
    u.push_back(in("分组框1", unit("实数集列表框", ListBox, 13, 41, 104, 112)));
    u.push_back(in("分组框1", unit("虚数集列表框", ListBox, 131, 41, 104, 112)));
    u.push_back(in("分组框1", unit("标签1", Label, 14, 157, 112, 18, QStringLiteral("数据集实数(虚数)："))));
    u.push_back(in("分组框1", unit("数值编辑框", EditBox, 13, 176, 145, 20, {}, kNumberEntry)));
    u.push_back(in("分组框1", unit("清空列表框按钮", SuperButton, 163, 176, 72, 20, QStringLiteral("清空列表框"))));
    u.push_back(in("分组框1", unit("添加按钮", SuperButton, 13, 203, 72, 19, QStringLiteral("添加"))));
    u.push_back(in("分组框1", unit("修改按钮", SuperButton, 88, 203, 72, 19, QStringLiteral("修改"))));
    u.push_back(in("分组框1", unit("删除按钮", SuperButton, 163, 203, 72, 19, QStringLiteral("删除"))));
    u.push_back(in("分组框1", unit("分组框3", GroupBox, 17, 223, 214, 57)));
    u.push_back(in("分组框3", unit("傅立叶变换单选框", Radio, 9, 12, 94, 19, QStringLiteral("傅立叶变换"), kChecked)));
    u.push_back(in("分组框3", unit("傅立叶反变换单选框", Radio, 112, 12, 94, 19, QStringLiteral("傅立叶反变换"))));
    u.push_back(in("分组框3", unit("窗口傅立叶单选框", Radio, 9, 33, 94, 19, QStringLiteral("窗口傅立叶"))));
    u.push_back(in("分组框3", unit("求能谱周期图单选框", Radio, 112, 33, 94, 19, QStringLiteral("求能谱周期图"))));
    // The sampling-window combo starts disabled on item 0; selectOperation enables it only for the
    // windowed transform, and compute1D hands its selection index to windowedFft.
    u.push_back(in("分组框1",
        unit("抽样数据窗口组合框", ComboBox, 17, 286, 214, 20, {},
            {{QStringLiteral("items"), fourierWindowNames()}, {QStringLiteral("selection"), 0},
                {QStringLiteral("disabled"), true}})));
    u.push_back(in("分组框1", unit("标签5", Label, 17, 315, 56, 16, QStringLiteral("时间间隔："))));
    // The interval box is likewise disabled until the periodogram radio is clicked.
    u.push_back(in("分组框1",
        unit("时间间隔编辑框", EditBox, 78, 313, 151, 20, {},
            {{QStringLiteral("entry"), QStringLiteral("number")}, {QStringLiteral("disabled"), true}})));
    u.push_back(in("分组框1", unit("开始计算按钮", SuperButton, 53, 343, 139, 22, QStringLiteral("开始计算"))));

    // Two-dimensional transform.
    u.push_back(unit("分组框2", GroupBox, 280, 33, 250, 377, QStringLiteral("二维傅立叶变换")));
    u.push_back(in("分组框2", unit("数据集实值单选框", Radio, 13, 20, 80, 17, QStringLiteral("数据集实值"), kChecked)));
    u.push_back(in("分组框2", unit("数据集虚值单选框", Radio, 130, 21, 80, 16, QStringLiteral("数据集虚值"))));
    u.push_back(in("分组框2", unit("成员数量列表框", ListBox, 13, 41, 104, 112)));
    u.push_back(in("分组框2", unit("成员数据列表框", ListBox, 131, 41, 104, 112)));
    u.push_back(in("分组框2", unit("标签6", Label, 16, 176, 38, 14, QStringLiteral("第一维"))));
    u.push_back(in("分组框2", unit("第一维编辑框", EditBox, 58, 172, 58, 20, QStringLiteral("成员数"), kWholeEntry)));
    u.push_back(in("分组框2", unit("标签7", Label, 132, 176, 38, 14, QStringLiteral("第二维"))));
    u.push_back(in("分组框2", unit("第二维编辑框", EditBox, 177, 172, 58, 20, QStringLiteral("成员数"), kWholeEntry)));
    u.push_back(in("分组框2", unit("标签2", Label, 19, 208, 92, 17, QStringLiteral("输入对应成员值:"))));
    u.push_back(in("分组框2", unit("成员数据编辑框", EditBox, 114, 205, 121, 20, {}, kNumberEntry)));
    u.push_back(in("分组框2", unit("标签8", Label, 19, 240, 30, 16, QStringLiteral("标志:"))));
    // Item 0 is the forward transform; compute2D tests exactly for selection 0.
    u.push_back(in("分组框2",
        unit("标志组合框", ComboBox, 57, 238, 101, 20, {},
            {{QStringLiteral("items"), QStringList{QStringLiteral("正变换"), QStringLiteral("反变换")}},
                {QStringLiteral("selection"), 0}})));
    u.push_back(in("分组框2", unit("创建按钮", SuperButton, 167, 236, 68, 20, QStringLiteral("创建"))));
    u.push_back(in("分组框2", unit("二维开始计算按钮", SuperButton, 58, 282, 139, 22, QStringLiteral("开始计算"))));
    return s;
}

// The routines of one open window.
class FourierRoutines {
public:
    // Holds the window by reference; the shared_ptr made in bindFourierWindow keeps this object
    // alive as long as the event handlers that copy it.
    explicit FourierRoutines(Window& w) : w_(w) { }

    // The list 添加, 修改 and 删除 act on; null when neither data radio is checked.
    Unit* chosenList() const
    {
        // Real is tested first, so if both radios were checked the real list would be chosen.
        if (w_.unit(kRealRadio).checked())
            return &w_.unit(kRealList);
        if (w_.unit(kImagRadio).checked())
            return &w_.unit(kImagList);
        return nullptr;
    }

    void addItem()
    {
        Unit& box = w_.unit(kValueBox);
        if (Unit* list = chosenList()) {
            // The typed text is parsed and written back as number text, so the list holds
            // formatted numbers; text that is no number is stored as 0. The new item is then
            // selected.
            list->addItem(numberToQText(textToNumber(QStringView(box.text()))));
            list->setSelection(list->count() - 1);
        }
        // The box is cleared and refocused even when no list is chosen.
        box.setText(QString());
        box.setFocus();
    }

    void modifyItem()
    {
        Unit* list = chosenList();
        // Nothing happens without a chosen list and a selected item.
        if (!list || list->selection() < 0)
            return;
        list->setItemText(list->selection(), numberToQText(textToNumber(QStringView(w_.unit(kValueBox).text()))));
    }

    void deleteItem()
    {
        Unit* list = chosenList();
        if (!list)
            return;
        if (list->selection() >= 0)
            list->removeItem(list->selection());
        // After a delete, or when nothing was selected, the selection moves to the last item,
        // which is count() - 1 = -1 once the list is empty.
        list->setSelection(list->count() - 1);
    }

    void clearLists()
    {
        // Both lists are cleared, whichever data radio is checked.
        w_.unit(kImagList).clearItems();
        w_.unit(kRealList).clearItems();
    }

    // The parameter units first, then the lists (only when the operation changes), then the
    // operation's name: a click on the current operation's radio keeps the typed values.
    void selectOperation(const QString& operation, bool windowOn, bool intervalOn)
    {
        w_.unit(kWindowCombo).setEnabled(windowOn);
        w_.unit(kIntervalBox).setEnabled(intervalOn);
        // Clicking 窗口傅立叶 while 傅立叶变换 is current clears both lists; clicking 窗口傅立叶 again leaves
        // them.
        QString& current = globals().gFourierOperation;
        if (current != operation)
            clearLists();
        current = operation;
    }

    void compute1D()
    {
        CalculatorGlobals& g = globals();
        // Both lists are read before being cleared, so afterwards they show only the result.
        g.gFourierReal = columnOfTexts(w_.unit(kRealList).items());
        g.gFourierImag = columnOfTexts(w_.unit(kImagList).items());
        clearLists();
        FourierOps& ops = *g.gFourierOps;
        // The radios are tested in order; if none is checked the arrays stay as read and are shown
        // back unchanged.
        if (w_.unit(kForwardRadio).checked())
            fft(ops, g.gFourierReal, g.gFourierImag);
        else if (w_.unit(kInverseRadio).checked())
            inverseFft(ops, g.gFourierReal, g.gFourierImag);
        else if (w_.unit(kWindowedRadio).checked())
            windowedFft(ops, g.gFourierReal, g.gFourierImag, w_.unit(kWindowCombo).selection());
        else if (w_.unit(kPeriodogramRadio).checked())
            powerSpectrumPeriodogram(
                ops, g.gFourierReal, g.gFourierImag, textToNumber(QStringView(w_.unit(kIntervalBox).text())));
        // n is the length of the real result; an empty real array, from a failed transform or no
        // input, leaves both lists empty.
        const qsizetype n = qsizetype(g.gFourierReal.values.size());
        if (n == 0)
            return;
        // Never more imaginary texts than real ones, and never a read past the imaginary array.
        const QStringList re = textsOfColumn(g.gFourierReal, n);
        const QStringList im = textsOfColumn(g.gFourierImag, n);
        Unit& reList = w_.unit(kRealList);
        Unit& imList = w_.unit(kImagList);
        // With 8 real results and 5 imaginary ones, the loop lists 8 real items and 5 imaginary
        // items.
        for (qsizetype k = 0; k < n; ++k) {
            reList.addItem(re[k]);
            if (k < im.size())
                imList.addItem(im[k]);
        }
    }

    Fourier2DSlot chosenArray() const
    {
        // Any state other than the real radio checked picks the imaginary array.
        return w_.unit(k2DRealRadio).checked() ? Fourier2DSlot::real() : Fourier2DSlot::imaginary();
    }

    // Rows are listed from 1, but showRow uses the list position as the row, so item "1" is row 0.
    // The member list is cleared because no row is selected anymore.
    void listRows(int rows)
    {
        Unit& rowList = w_.unit(kRowList);
        rowList.clearItems();
        w_.unit(kMemberList).clearItems();
        for (int r = 1; r <= rows; ++r)
            rowList.addItem(QString::number(r));
    }

    void create2DArray()
    {
        // trunc rounds toward zero, so 8.9 becomes 8; negatives, zero and sides that are no power
        // of two then fail validFourier2DShape.
        const double rows = std::trunc(textToNumber(QStringView(w_.unit(kRowsBox).text())));
        const double cols = std::trunc(textToNumber(QStringView(w_.unit(kColsBox).text())));
        Fourier2DSlot slot = chosenArray();
        // A refused shape and a failed allocation give the same message; in both cases the array
        // and the lists are left as they were.
        if (!validFourier2DShape(rows, cols) || !slot.create(int(rows), int(cols))) {
            messageBox(QStringLiteral("维数必须是2的幂"), Buttons::Ok, Icon::None);
            return;
        }
        // The slot's counts were just synced by create, so they give the new row count.
        listRows(slot.rows());
    }

    // Switching between the two arrays lists the rows of the newly chosen one and clears the
    // member list.
    void refreshRows() { listRows(chosenArray().rows()); }

    void showRow()
    {
        Unit& members = w_.unit(kMemberList);
        members.clearItems();
        // The row is the selected list position, -1 when no row is selected.
        const int r = w_.unit(kRowList).selection();
        if (r < 0)
            return;
        const Fourier2DSlot slot = chosenArray();
        const DoubleArray& a = slot.array();
        // Guards against a row list that outlives its array, for example after compute2D has
        // emptied it.
        if (std::size_t(r) >= a.rows || !a.consistent())
            return;
        for (std::size_t c = 0; c < a.cols; ++c)
            members.addItem(numberToQText(a.at(std::size_t(r), c)));
    }

    // Runs on each content change of the member box, so every keystroke writes the parsed value
    // into the selected element.
    void memberEdited()
    {
        Unit& members = w_.unit(kMemberList);
        const int c = members.selection();
        if (c < 0)
            return;
        // r may be -1 when no row is selected; set rejects it.
        const int r = w_.unit(kRowList).selection();
        const QString text = w_.unit(kMemberBox).text();
        // Lists may still show a row of an array a failed transform has emptied: such an edit
        // has no element to go to and changes nothing.
        if (!chosenArray().set(r, c, textToNumber(QStringView(text))))
            return;
        // The member list shows the text as typed, while the array holds its parsed number.
        members.setItemText(c, text);
    }

    void compute2D()
    {
        CalculatorGlobals& g = globals();
        Fourier2DSlot re = Fourier2DSlot::real();
        Fourier2DSlot im = Fourier2DSlot::imaginary();
        // Each array must have as many rows as columns; otherwise both arrays and both lists are
        // emptied. Two arrays never created (0 x 0) pass this test.
        if (g.gFourier2DRealRows != g.gFourier2DRealCols || g.gFourier2DImagRows != g.gFourier2DImagCols) {
            messageBox(QStringLiteral("两个数组的维数、行列数必须相同"), Buttons::Ok, Icon::None);
            w_.unit(kRowList).clearItems();
            w_.unit(kMemberList).clearItems();
            re.clear();
            im.clear();
            return;
        }
        const bool forward = w_.unit(kDirectionCombo).selection() == 0;
        fft2d(*g.gFourierOps, re.arrayForTransform(), im.arrayForTransform(), forward);
        // fft2d may have emptied both arrays, so the counts are resynced before either is read
        // again.
        re.sync();
        im.sync();
        // fft2d empties both arrays together, so testing the real one is enough to report failure.
        if (re.array().empty()) {
            messageBox(QStringLiteral("运算错误！"), Buttons::Ok, Icon::Stop);
            return;
        }
        // The row list is kept and the selected row of the chosen array is redisplayed with its
        // transformed values.
        showRow();
    }

private:
    Window& w_;
};

void bindFourierWindow(Window& w)
{
    // Each handler lambda keeps a copy of r, so the routines live as long as the handlers.
    auto r = std::make_shared<FourierRoutines>(w);
    w.on(QStringLiteral("帮助按钮"), Event::Clicked, [] { showTextInNotepad(fourierHelpText()); });
    w.on(QStringLiteral("关闭按钮"), Event::Clicked, [&w] { destroyWindow(w); });
    w.on(QStringLiteral("添加按钮"), Event::Clicked, [r] { r->addItem(); });
    w.on(QStringLiteral("修改按钮"), Event::Clicked, [r] { r->modifyItem(); });
    w.on(QStringLiteral("删除按钮"), Event::Clicked, [r] { r->deleteItem(); });
    w.on(QStringLiteral("清空列表框按钮"), Event::Clicked, [r] { r->clearLists(); });

    // One entry per operation radio: the name stored in gFourierOperation, and which parameter
    // unit the operation enables.
    const struct {
        const QString& radio;
        const char* operation;
        bool windowOn;
        bool intervalOn;
    } operations[] = {
        {kForwardRadio, "傅立叶变换", false, false},
        {kInverseRadio, "傅立叶反变换", false, false},
        {kWindowedRadio, "窗口傅立叶", true, false},
        {kPeriodogramRadio, "求能谱周期图", false, true},
    };
    for (const auto& op : operations) {
        const QString name = QString::fromUtf8(op.operation);
        // The values are copied into the lambda because operations is a local array that ends with
        // this function.
        const bool windowOn = op.windowOn, intervalOn = op.intervalOn;
        w.on(op.radio, Event::Clicked,
            [r, name, windowOn, intervalOn] { r->selectOperation(name, windowOn, intervalOn); });
    }
    w.on(QStringLiteral("开始计算按钮"), Event::Clicked, [r] { r->compute1D(); });

    w.on(k2DRealRadio, Event::Clicked, [r] { r->refreshRows(); });
    w.on(k2DImagRadio, Event::Clicked, [r] { r->refreshRows(); });
    w.on(QStringLiteral("创建按钮"), Event::Clicked, [r] { r->create2DArray(); });
    // Selecting a row fills the member list with that row's values.
    w.on(kRowList, Event::SelectionChanged, [r] { r->showRow(); });
    w.on(kMemberBox, Event::ContentChanged, [r] { r->memberEdited(); });
    w.on(QStringLiteral("二维开始计算按钮"), Event::Clicked, [r] { r->compute2D(); });
}

} // namespace

const WindowSpec& fourierWindowSpec()
{
    // Built on first call; the returned reference stays valid for the rest of the program.
    static const WindowSpec spec = buildSpec();
    return spec;
}

QStringList fourierWindowNames()
{
    // A name's position in this list is the window number compute1D passes on through the combo's
    // selection.
    return {QStringLiteral("0、#矩形Window"), QStringLiteral("1、#Parzen Window"), QStringLiteral("2、#Hanning Window"),
        QStringLiteral("3、#Welch Window"), QStringLiteral("4、#Hamming Window"),
        QStringLiteral("5、#Exact Blackman Window")};
}

QString fourierHelpText()
{
    return helpTextFromLines({
        {19, "傅立叶变换"},
        {0, ""},
        {0, ""},
        {0, "一：傅立叶变换、傅立叶反变换、窗口傅立叶、求能谱周期图"},
        {0, ""},
        {0, "操作：选择“实数据集单选框”时，对实数据集进行操作，选择“虚数据集单选框”时，对虚数据集进行操作"},
        {6, "清空列表框：当选择“实数据集单选框”时，删除实数据集的全部数据，"},
        {18, "当选择“虚数据集单选框”时，删除虚数据集的全部数据。"},
        {0, ""},
        {0, ""},
        {6, "添加：将“数据集实数（虚数）”编辑框中的数据添加到，实数据集或虚数据集。"},
        {6, "修改：将被选择指定的实数据集或虚数据集数据修改为“数据集实数（虚数）”编辑框中的数据。"},
        {6, "删除：将被选择指定的实数据集或虚数据集数据删除。"},
        {0, ""},
        {2, "1.实数据集：是维数为\"数据点数\"的向量。"},
        {3, "选择“实数据集单选框”对“实数据集”进行操作"},
        {0, ""},
        {2, "2.虚数据集：是维数为\"数据点数\"的向量，"},
        {3, "选择“虚数据集单选框”对“虚数据集”进行操作"},
        {0, ""},
        {2, "3.傅立叶变换：当选择此单选框时进行“傅立叶变换”运算。"},
        {0, ""},
        {2, "4.傅立叶反变换：当选择此单选框时进行“傅立叶反变换”运算。"},
        {0, ""},
        {2, "5.窗口傅立叶：当选择此单选框时进行“窗口傅立叶”运算，同时必须选择“抽样数据窗口”。"},
        {16, "默认为第一项“0、#矩形Window”。"},
        {0, ""},
        {2, "6.求能谱周期图：当选择此单选框时进行“求能谱周期图”运算，同时必须填写“时间间隔”。"},
        {0, ""},
        {0, "二：二维傅立叶变换"},
        {2, "1.数据集实值：为二维数组，它包含了从数组起始数据中的抽样数据的实值。"},
        {0, ""},
        {2, "2.数据集虚值：数组的维数、行列数是和数据集实值一样的数组，它包含了从数组起始到本数组中的抽样数据的虚值。"},
        {0, ""},
        {2, "3.创建：填写“第一维”与“第二维”创建一个二维数组。"},
        {4, "当选择“数据集实值单选框”时创建一个数据集实值的数组，当选择“数据集虚值单选框”时创建一个数据集虚值的数组。"},
        {0, ""},
        {2, "4.标志：反变换，正变换。"},
        {0, ""},
        {2, "5.开始计算：进行二维傅立叶变换。"},
    });
}

void registerFourierWindow()
{
    // The resources are initialised on every call, but the window type is registered only the
    // first time.
    initFourierPictures();
    if (!isWindowTypeRegistered(QStringLiteral("FourierWindow")))
        registerWindowType(fourierWindowSpec(), bindFourierWindow);
}

} // namespace yz::calc
