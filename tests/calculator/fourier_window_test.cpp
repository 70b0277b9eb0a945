// FourierWindow driven through its units: opened by the calculator's launcher, values typed and
// added, radios and buttons clicked, the lists and message boxes checked against transforms
// worked by hand.
#include "calcdriver.h"

#include "calculator/fourierwindow.h"
#include "core/textcodec.h"
#include "gui/runtime.h"

namespace yz::calc::test {
namespace {

using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

QStringList items(Win& f, const char* list)
{
    return f->unit(QString::fromUtf8(list)).items();
}

// Opens the window from the calculator, lets `act` work in it and closes it by its "×"; the
// message boxes the act should raise are answered in order.
void inFourierWindow(
    CalcRun& r, std::function<void(Win&)> act, const QStringList& messages = {}, Icon icon = Icon::None)
{
    r.h.onWindow(QStringLiteral("FourierWindow"), [act](Win& f) {
        act(f);
        f.unit(QStringLiteral("关闭按钮")).click();
    });
    for (const QString& m : messages)
        r.h.answer(msg(m, Buttons::Ok, icon).noTitle(), Answer::Ok);
    EXPECT_EQ(r.run(QStringLiteral("傅立叶变换")), 0);
}

void addTo(Win& f, const char* radio, const QStringList& values)
{
    f.unit(QString::fromUtf8(radio)).click();
    for (const QString& v : values) {
        f.unit(QStringLiteral("数值编辑框")).type(v);
        f.unit(QStringLiteral("添加按钮")).click();
    }
}

// A box that starts with a text of its own: the text is removed key by key first.
void retype(Win& f, const QString& box, const QString& text)
{
    auto u = f.unit(box);
    u.type(QString(f->unit(box).text().size(), QLatin1Char('\b')) + text);
}

TEST(FourierWindow, OpensInItsFormState)
{
    CalcRun r;
    inFourierWindow(r, [](Win& f) {
        EXPECT_TRUE(f->modal());
        EXPECT_EQ(f->caption(), QStringLiteral("傅立叶运算")); // as its title strip reads
        EXPECT_EQ(f->clientWidth(), 546);
        EXPECT_EQ(f->clientHeight(), 431);
        for (const char* on : {"实数据集单选框", "傅立叶变换单选框", "数据集实值单选框"})
            EXPECT_TRUE(f->unit(QString::fromUtf8(on)).checked()) << on;
        for (const char* off :
            {"虚数据集单选框", "傅立叶反变换单选框", "窗口傅立叶单选框", "求能谱周期图单选框", "数据集虚值单选框"})
            EXPECT_FALSE(f->unit(QString::fromUtf8(off)).checked()) << off;
        EXPECT_FALSE(f->unit(QStringLiteral("抽样数据窗口组合框")).enabled());
        EXPECT_FALSE(f->unit(QStringLiteral("时间间隔编辑框")).enabled());
        EXPECT_EQ(f->unit(QStringLiteral("抽样数据窗口组合框")).items(), fourierWindowNames());
        EXPECT_EQ(f->unit(QStringLiteral("抽样数据窗口组合框")).selection(), 0);
        EXPECT_EQ(items(f, "标志组合框"), (QStringList{QStringLiteral("正变换"), QStringLiteral("反变换")}));
        EXPECT_EQ(f->unit(QStringLiteral("第一维编辑框")).text(), QStringLiteral("成员数"));
        EXPECT_EQ(globals().gFourierOperation, QString());
    });
}

TEST(FourierWindow, OneDimensionalTransformsOfShortSequences)
{
    const struct {
        const char* what;
        const char* radio;
        QStringList re, im;
        int window; // combo index for the windowed transform
        const char* interval; // typed for the periodogram
        QStringList reOut, imOut;
    } cases[] = {
        {"transform", "傅立叶变换单选框", {"1", "2", "3", "4"}, {}, 0, "", {"10", "-2", "-2", "-2"},
            {"0", "2", "0", "-2"}},
        {"inverse", "傅立叶反变换单选框", {"10", "-2", "-2", "-2"}, {"0", "2", "0", "-2"}, 0, "", {"1", "2", "3", "4"},
            {"0", "0", "0", "0"}},
        {"fewer imaginary values count as zeros", "傅立叶变换单选框", {"3", "1"}, {}, 0, "", {"4", "2"}, {"0", "0"}},
        {"more imaginary values are cut", "傅立叶变换单选框", {"1", "1"}, {"1", "0", "5"}, 0, "", {"2", "0"},
            {"1", "1"}},
        {"window 0, rectangular", "窗口傅立叶单选框", {"1", "2", "3", "4"}, {}, 0, "", {"10", "-2", "-2", "-2"},
            {"0", "2", "0", "-2"}},
        // Parzen over 4 points weighs 0, 0.25, 1, 0.25.
        {"window 1, Parzen", "窗口傅立叶单选框", {"1", "1", "1", "1"}, {}, 1, "", {"1.5", "-1", "0.5", "-1"},
            {"0", "0", "0", "0"}},
        // Welch over 4 points weighs 0, 0.75, 1, 0.75: the data become 0, 1.5, 3, 3.
        {"window 3, Welch", "窗口傅立叶单选框", {"1", "2", "3", "4"}, {}, 3, "", {"7.5", "-3", "-1.5", "-3"},
            {"0", "1.5", "0", "-1.5"}},
        // |X|^2 / 16 folded: 100/16, (8 + 8)/16, 4/16 at the frequencies k / (4 * 0.5).
        {"periodogram", "求能谱周期图单选框", {"1", "2", "3", "4"}, {}, 0, "0.5", {"6.25", "1", "0.25"},
            {"0", "0.5", "1"}},
        {"periodogram with no interval", "求能谱周期图单选框", {"1", "2"}, {}, 0, "", {}, {}},
        {"nothing to transform", "傅立叶变换单选框", {}, {}, 0, "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CalcRun r;
        inFourierWindow(r, [&](Win& f) {
            f.unit(QString::fromUtf8(c.radio)).click();
            if (c.window)
                f.unit(QStringLiteral("抽样数据窗口组合框")).select(c.window);
            if (*c.interval)
                f.unit(QStringLiteral("时间间隔编辑框")).type(QString::fromUtf8(c.interval));
            addTo(f, "实数据集单选框", c.re);
            addTo(f, "虚数据集单选框", c.im);
            f.unit(QStringLiteral("开始计算按钮")).click();
            EXPECT_EQ(items(f, "实数集列表框"), c.reOut);
            EXPECT_EQ(items(f, "虚数集列表框"), c.imOut);
        });
    }
}

TEST(FourierWindow, OperationRadiosSetTheParametersAndEmptyTheListsOnAChange)
{
    CalcRun r;
    inFourierWindow(r, [](Win& f) {
        const QStringList one{QStringLiteral("1")};
        addTo(f, "实数据集单选框", one);
        // The first click of a run empties the lists, even on the radio already checked.
        f.unit(QStringLiteral("傅立叶变换单选框")).click();
        EXPECT_EQ(items(f, "实数集列表框"), QStringList());
        EXPECT_EQ(globals().gFourierOperation, QStringLiteral("傅立叶变换"));
        addTo(f, "实数据集单选框", one);
        f.unit(QStringLiteral("傅立叶变换单选框")).click();
        EXPECT_EQ(items(f, "实数集列表框"), one);

        const struct {
            const char* radio;
            bool combo, interval;
        } steps[] = {
            {"窗口傅立叶单选框", true, false},
            {"求能谱周期图单选框", false, true},
            {"傅立叶反变换单选框", false, false},
            {"傅立叶变换单选框", false, false},
        };
        for (const auto& s : steps) {
            addTo(f, "虚数据集单选框", one);
            f.unit(QString::fromUtf8(s.radio)).click();
            EXPECT_EQ(f->unit(QStringLiteral("抽样数据窗口组合框")).enabled(), s.combo) << s.radio;
            EXPECT_EQ(f->unit(QStringLiteral("时间间隔编辑框")).enabled(), s.interval) << s.radio;
            EXPECT_EQ(items(f, "实数集列表框"), QStringList()) << s.radio;
            EXPECT_EQ(items(f, "虚数集列表框"), QStringList()) << s.radio;
            // The data radios are a set of their own: the operation click left them alone.
            EXPECT_TRUE(f->unit(QStringLiteral("虚数据集单选框")).checked()) << s.radio;
            EXPECT_TRUE(f->unit(QString::fromUtf8(s.radio)).checked()) << s.radio;
            EXPECT_TRUE(f->unit(QStringLiteral("数据集实值单选框")).checked()) << s.radio;
        }
    });
}

TEST(FourierWindow, ListButtonsActOnTheChosenList)
{
    CalcRun r;
    inFourierWindow(r, [](Win& f) {
        addTo(f, "实数据集单选框", {QStringLiteral("2.50"), QStringLiteral("7")});
        EXPECT_EQ(items(f, "实数集列表框"), (QStringList{QStringLiteral("2.5"), QStringLiteral("7")}));
        EXPECT_EQ(f->unit(QStringLiteral("实数集列表框")).selection(), 1);
        EXPECT_EQ(f->unit(QStringLiteral("数值编辑框")).text(), QString());
        EXPECT_TRUE(f->unit(QStringLiteral("数值编辑框")).widget()->hasFocus());

        f.unit(QStringLiteral("实数集列表框")).select(0);
        f.unit(QStringLiteral("数值编辑框")).type(QStringLiteral("1e2"));
        f.unit(QStringLiteral("修改按钮")).click();
        EXPECT_EQ(items(f, "实数集列表框"), (QStringList{QStringLiteral("100"), QStringLiteral("7")}));
        EXPECT_EQ(f->unit(QStringLiteral("数值编辑框")).text(), QStringLiteral("1e2"));
        f.unit(QStringLiteral("数值编辑框")).type(QStringLiteral("\b\b\b"));

        f.unit(QStringLiteral("删除按钮")).click();
        EXPECT_EQ(items(f, "实数集列表框"), QStringList{QStringLiteral("7")});
        EXPECT_EQ(f->unit(QStringLiteral("实数集列表框")).selection(), 0);

        // The imaginary list is the target now: nothing selected there, so 修改 does nothing
        // and 删除 only selects its last item.
        addTo(f, "虚数据集单选框", {QStringLiteral("3"), QStringLiteral("4")});
        f->unit(QStringLiteral("虚数集列表框")).setSelection(-1);
        f.unit(QStringLiteral("修改按钮")).click();
        f.unit(QStringLiteral("删除按钮")).click();
        EXPECT_EQ(items(f, "虚数集列表框"), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
        EXPECT_EQ(f->unit(QStringLiteral("虚数集列表框")).selection(), 1);
        EXPECT_EQ(items(f, "实数集列表框"), QStringList{QStringLiteral("7")});

        f.unit(QStringLiteral("实数据集单选框")).click();
        f.unit(QStringLiteral("清空列表框按钮")).click();
        EXPECT_EQ(items(f, "实数集列表框"), QStringList());
        EXPECT_EQ(items(f, "虚数集列表框"), QStringList());
    });
}

TEST(FourierWindow, CreateRefusesSidesThatAreNoPowersOfTwo)
{
    const struct {
        const char* rows;
        const char* cols;
    } refused[] = {
        {"4", "9"}, {"3", "4"}, {"1", "4"}, {"2", "1"}, {"8192", "2"}, {"4096", "4096"}, {"-4", "4"}, {"0", "0"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.cols);
        CalcRun r;
        inFourierWindow(r,
            [&](Win& f) {
                retype(f, QStringLiteral("第一维编辑框"), QStringLiteral("2"));
                retype(f, QStringLiteral("第二维编辑框"), QStringLiteral("2"));
                f.unit(QStringLiteral("创建按钮")).click();
                f.unit(QStringLiteral("成员数量列表框")).select(1);
                retype(f, QStringLiteral("第一维编辑框"), QString::fromUtf8(c.rows));
                retype(f, QStringLiteral("第二维编辑框"), QString::fromUtf8(c.cols));
                f.unit(QStringLiteral("创建按钮")).click();
                // Nothing changed: the 2 x 2 array, its counts and both lists.
                EXPECT_EQ(globals().gFourier2DRealRows, 2);
                EXPECT_EQ(globals().gFourier2DRealCols, 2);
                EXPECT_EQ(globals().gFourier2DReal.values.size(), 4u);
                EXPECT_EQ(items(f, "成员数量列表框"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
                EXPECT_EQ(items(f, "成员数据列表框"), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
            },
            {QStringLiteral("维数必须是2的幂")});
    }
}

TEST(FourierWindow, CreateWithTheUntouchedBoxesIsRefused)
{
    CalcRun r;
    inFourierWindow(r,
        [](Win& f) {
            f.unit(QStringLiteral("创建按钮")).click();
            EXPECT_EQ(globals().gFourier2DRealRows, 0);
            EXPECT_TRUE(globals().gFourier2DReal.empty());
            EXPECT_EQ(items(f, "成员数量列表框"), QStringList());
        },
        {QStringLiteral("维数必须是2的幂")});
}

// Writes one element through the units: its row, its column, then the typed value.
void setElement(Win& f, int row, int col, const QString& value)
{
    f.unit(QStringLiteral("成员数量列表框")).select(row);
    f.unit(QStringLiteral("成员数据列表框")).select(col);
    retype(f, QStringLiteral("成员数据编辑框"), value);
}

void create2D(Win& f, const char* radio, const char* rows, const char* cols)
{
    f.unit(QString::fromUtf8(radio)).click();
    retype(f, QStringLiteral("第一维编辑框"), QString::fromUtf8(rows));
    retype(f, QStringLiteral("第二维编辑框"), QString::fromUtf8(cols));
    f.unit(QStringLiteral("创建按钮")).click();
}

TEST(FourierWindow, TwoDimensionalForwardAndInverse)
{
    CalcRun r;
    inFourierWindow(r, [](Win& f) {
        create2D(f, "数据集实值单选框", "4", "8");
        EXPECT_EQ(items(f, "成员数量列表框"), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(f->unit(QStringLiteral("成员数量列表框")).selection(), -1);
        // A second 创建 replaces the array by a zero-filled one of the new shape.
        create2D(f, "数据集实值单选框", "2", "2");
        EXPECT_EQ(items(f, "成员数量列表框"), (QStringList{"1", "2"}));
        EXPECT_EQ(globals().gFourier2DReal.values, std::vector<double>(4, 0.0));

        // Typing with no value item selected changes nothing.
        f.unit(QStringLiteral("成员数量列表框")).select(0);
        f.unit(QStringLiteral("成员数据编辑框")).type(QStringLiteral("9"));
        EXPECT_EQ(globals().gFourier2DReal.values, std::vector<double>(4, 0.0));

        setElement(f, 0, 0, QStringLiteral("1"));
        setElement(f, 0, 1, QStringLiteral("2.0"));
        setElement(f, 1, 0, QStringLiteral("3"));
        setElement(f, 1, 1, QStringLiteral("4"));
        // The item shows the typed text as it is; the element holds its number.
        EXPECT_EQ(items(f, "成员数据列表框"), (QStringList{"3", "4"}));
        f.unit(QStringLiteral("成员数量列表框")).select(0);
        EXPECT_EQ(items(f, "成员数据列表框"), (QStringList{"1", "2"}));
        EXPECT_EQ(globals().gFourier2DReal.values, (std::vector<double>{1, 2, 3, 4}));

        create2D(f, "数据集虚值单选框", "2", "2");
        f.unit(QStringLiteral("数据集实值单选框")).click();
        EXPECT_EQ(items(f, "成员数量列表框"), (QStringList{"1", "2"}));
        f.unit(QStringLiteral("成员数量列表框")).select(0);
        f.unit(QStringLiteral("二维开始计算按钮")).click();
        EXPECT_EQ(items(f, "成员数据列表框"), (QStringList{"10", "-2"}));
        f.unit(QStringLiteral("成员数量列表框")).select(1);
        EXPECT_EQ(items(f, "成员数据列表框"), (QStringList{"-4", "0"}));

        f.unit(QStringLiteral("标志组合框")).select(1);
        f.unit(QStringLiteral("二维开始计算按钮")).click();
        EXPECT_EQ(items(f, "成员数据列表框"), (QStringList{"3", "4"}));
        EXPECT_EQ(globals().gFourier2DImag.values, std::vector<double>(4, 0.0));
        EXPECT_EQ(globals().gFourier2DRealRows, 2);
    });
}

TEST(FourierWindow, TwoDimensionalRefusals)
{
    const struct {
        const char* what;
        const char* realRows;
        const char* realCols;
        const char* imagRows;
        const char* imagCols;
        const char* message;
        Icon icon;
        bool listsKept;
    } cases[] = {
        {"real array not square", "4", "8", "4", "4", "两个数组的维数、行列数必须相同", Icon::None, false},
        {"imaginary array not square", "2", "2", "2", "4", "两个数组的维数、行列数必须相同", Icon::None, false},
        {"square arrays of different sizes", "4", "4", "8", "8", "运算错误！", Icon::Stop, true},
        {"no imaginary array", "2", "2", nullptr, nullptr, "运算错误！", Icon::Stop, true},
        {"no array at all", nullptr, nullptr, nullptr, nullptr, "运算错误！", Icon::Stop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CalcRun r;
        inFourierWindow(
            r,
            [&](Win& f) {
                if (c.imagRows)
                    create2D(f, "数据集虚值单选框", c.imagRows, c.imagCols);
                if (c.realRows) {
                    create2D(f, "数据集实值单选框", c.realRows, c.realCols);
                    f.unit(QStringLiteral("成员数量列表框")).select(0);
                    f.unit(QStringLiteral("成员数据列表框")).select(0);
                }
                const QStringList rowsBefore = items(f, "成员数量列表框");
                f.unit(QStringLiteral("二维开始计算按钮")).click();
                const CalculatorGlobals& g = globals();
                EXPECT_TRUE(g.gFourier2DReal.empty() && g.gFourier2DImag.empty());
                EXPECT_EQ(g.gFourier2DRealRows + g.gFourier2DRealCols + g.gFourier2DImagRows + g.gFourier2DImagCols, 0);
                EXPECT_EQ(items(f, "成员数量列表框"), c.listsKept ? rowsBefore : QStringList());
                if (c.listsKept && c.realRows) {
                    // A row of the emptied array is still listed and selected: an edit there has no
                    // element to go to and changes nothing.
                    f.unit(QStringLiteral("成员数据编辑框")).type(QStringLiteral("7"));
                    EXPECT_TRUE(globals().gFourier2DReal.empty());
                    EXPECT_EQ(f->unit(QStringLiteral("成员数据列表框")).itemText(0), QStringLiteral("0"));
                }
            },
            {QString::fromUtf8(c.message)}, c.icon);
    }
}

TEST(FourierWindow, ValuesOutliveTheWindowButItsListsStartEmpty)
{
    CalcRun r;
    r.h.onWindow(QStringLiteral("FourierWindow"), [](Win& f) {
        f.unit(QStringLiteral("窗口傅立叶单选框")).click();
        create2D(f, "数据集实值单选框", "2", "4");
        f.unit(QStringLiteral("关闭按钮")).click();
    });
    r.h.onWindow(QStringLiteral("FourierWindow"), [](Win& f) {
        EXPECT_EQ(globals().gFourierOperation, QStringLiteral("窗口傅立叶"));
        EXPECT_FALSE(f->unit(QStringLiteral("抽样数据窗口组合框")).enabled());
        EXPECT_TRUE(f->unit(QStringLiteral("傅立叶变换单选框")).checked());
        EXPECT_EQ(items(f, "成员数量列表框"), QStringList());
        f.unit(QStringLiteral("数据集虚值单选框")).click();
        f.unit(QStringLiteral("数据集实值单选框")).click();
        EXPECT_EQ(items(f, "成员数量列表框"), (QStringList{"1", "2"}));
        f.unit(QStringLiteral("关闭按钮")).click();
    });
    EXPECT_EQ(r.run(QStringLiteral("傅立叶变换 傅立叶变换")), 0);
}

TEST(FourierWindow, HelpOpensItsOwnText)
{
    CalcRun r;
    inFourierWindow(r, [](Win& f) { f.unit(QStringLiteral("帮助按钮")).click(); });
    ASSERT_EQ(r.h.processes().started.size(), 1u);
    const QString file = r.h.processes().started[0].args.value(0);
    EXPECT_EQ(yz::readTextFile(file), fourierHelpText());
    QFile::remove(file);
    const QString text = fourierHelpText();
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).size(), 40);
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(text.startsWith(QString(19, QLatin1Char(' ')) + QStringLiteral("傅立叶变换\r\n\r\n\r\n一：")));
}

} // namespace
} // namespace yz::calc::test
