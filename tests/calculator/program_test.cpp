// The calculator program as a whole: start-up state and settings file, the title-strip buttons,
// the launchers, and the exit.
#include "calcdriver.h"

#include "calculator/calckeys.h"
#include "core/textcodec.h"
#include "gui/runtime.h"

#include <QDir>

namespace yz::calc::test {
namespace {

TEST(CalculatorProgram, FirstStartMakesTheSettingsFileAndShowsTheStartState)
{
    CalcRun r;
    const QString ini = r.h.runFolder() + QStringLiteral("/配置.ini");
    ASSERT_FALSE(QFile::exists(ini));
    EXPECT_EQ(
        r.run(QString(),
            [](Win& w) {
                EXPECT_EQ(displayOf(w), QStringLiteral("0"));
                EXPECT_TRUE(w->unit(QStringLiteral("十进制单选框")).checked());
                for (const char* other : {"十六进制单选框", "八进制单选框", "二进制单选框"})
                    EXPECT_FALSE(w->unit(QString::fromUtf8(other)).checked()) << other;
                for (char d = 'A'; d <= 'F'; ++d)
                    EXPECT_FALSE(w->unit(QStringLiteral("数字%1按钮").arg(QLatin1Char(d))).enabled()) << d;
                for (const auto& k : baseKeyTable())
                    EXPECT_EQ(w->unit(k.unit).enabled(), k.on10) << k.unit.toStdString();
                EXPECT_EQ(globals().gLeftOperand, QStringLiteral("0"));
                EXPECT_EQ(globals().gEntryInProgress, 0);
                EXPECT_EQ(globals().gPrecision, QStringLiteral("3"));
                EXPECT_EQ(globals().gDecimalPlaces, QStringLiteral("5"));
                EXPECT_TRUE(
                    globals().gMatrixOps && globals().gComplexOps && globals().gFourierOps && globals().gCalculusOps);
                // Captions are the program's own Chinese texts.
                EXPECT_EQ(w->caption(), QStringLiteral("砚舟科学型计算器"));
                EXPECT_EQ(w->unit(QStringLiteral("标签1")).caption(), QStringLiteral("砚 舟 科 学 型 计 算 器 V1.0"));
                EXPECT_EQ(w->unit(QStringLiteral("傅立叶变换按钮")).caption(), QStringLiteral("傅立叶变换"));
                EXPECT_EQ(w->clientWidth(), 542);
                EXPECT_EQ(w->clientHeight(), 390);
            }),
        0);
    const QString text = yz::readTextFile(ini);
    EXPECT_TRUE(text.contains(QStringLiteral("[配置]")));
    EXPECT_TRUE(text.contains(QStringLiteral("计算精度=3")));
    EXPECT_TRUE(text.contains(QStringLiteral("小数保留位数=5")));
}

TEST(CalculatorProgram, ExistingSettingsFilesAreReadAsTheyAre)
{
    const struct {
        QByteArray bytes;
        const char* precision;
        const char* places;
    } cases[] = {
        {QByteArray(), "", ""},
        {QByteArray("[配置]\r\n小数保留位数=8\r\n"), "", "8"},
        {QByteArray("\x00\xff\xfe\x01[\x80\x81=\x00\n\xc3\x28\xa0\xa1", 14), "", ""},
    };
    for (const auto& c : cases) {
        CalcRun r(c.bytes);
        EXPECT_EQ(r.run(QStringLiteral("1 + 1 ="),
                      [&](Win& w) {
                          EXPECT_EQ(displayOf(w), QStringLiteral("2"));
                          EXPECT_EQ(globals().gPrecision.toStdString(), c.precision);
                          EXPECT_EQ(globals().gDecimalPlaces.toStdString(), c.places);
                      }),
            0);
        QFile f(r.h.runFolder() + QStringLiteral("/配置.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes); // never rewritten
    }
}

TEST(CalculatorProgram, CloseEndsTheProgramWithCodeZeroAndReleasesEverything)
{
    CalcRun r;
    EXPECT_EQ(r.run(QStringLiteral("[×]")), 0);
    EXPECT_FALSE(r.h.notes().join(QLatin1Char(' ')).contains(QStringLiteral("ended by the driver")))
        << "the window did not end the program by itself";
    EXPECT_FALSE(globals().gMatrixOps);
    EXPECT_FALSE(globals().gCalculusOps);
}

TEST(CalculatorProgram, MinimiseButtonMinimises)
{
    CalcRun r;
    EXPECT_EQ(r.run(QString(),
                  [](Win& w) {
                      play(w, QStringLiteral("[-]"));
                      EXPECT_EQ(w->placement(), yz::gui::Placement::Minimized);
                      EXPECT_TRUE(w);
                  }),
        0);
}

TEST(CalculatorProgram, HelpWritesANewFileAndOpensItEachTime)
{
    CalcRun r;
    EXPECT_EQ(r.run(QString(), [](Win& w) { play(w, QStringLiteral("[?] [?]")); }), 0);
    const auto& started = r.h.processes().started;
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(started[0].args, started[1].args);
    for (const auto& s : started) {
        EXPECT_EQ(s.program, QStringLiteral("xdg-open"));
        ASSERT_EQ(s.args.size(), 1);
        EXPECT_EQ(yz::readTextFile(s.args[0]), calculatorDescriptionText());
        QFile::remove(s.args[0]);
    }
    EXPECT_EQ(calculatorDescriptionText().count(QStringLiteral("\r\n")), 7);
}

TEST(CalculatorProgram, EveryLauncherOpensItsWindowModallyAndLeavesTheEntryAlone)
{
    CalcRun r;
    const char* opened[] = {"ExpressionFittingWindow", "ExpressionFittingWindow", "EquationsStatisticsWindow",
        "EquationsStatisticsWindow", "CalculusWindow", "ComplexWindow", "MatrixWindow", "FourierWindow",
        "DataConfigWindow"};
    int seen = 0;
    for (const char* type : opened)
        r.h.onWindow(QString::fromUtf8(type), [&seen](Win& m) {
            EXPECT_TRUE(m->modal());
            ++seen;
            yz::gui::destroyWindow(m.window());
        });
    EXPECT_EQ(
        r.run(QStringLiteral("1 2 算式解析 曲线拟合 联立方程 概要统计 微积分 复数运算 矩阵运算 傅立叶变换 数据配置"),
            [](Win& w) {
                EXPECT_TRUE(w);
                EXPECT_EQ(displayOf(w), QStringLiteral("12"));
            }),
        0);
    EXPECT_EQ(seen, 9);
}

TEST(CalculatorProgram, LaunchersOpenTheirWindowModallyOnceRegistered)
{
    yz::gui::WindowSpec spec;
    spec.name = QStringLiteral("MatrixWindow");
    spec.width = 100;
    spec.height = 80;
    yz::gui::registerWindowType(spec, [](yz::gui::Window&) {});
    CalcRun r;
    bool opened = false;
    r.h.onWindow(QStringLiteral("MatrixWindow"), [&](Win& m) {
        opened = m->modal();
        yz::gui::destroyWindow(m.window());
    });
    EXPECT_EQ(r.run(QStringLiteral("7 矩阵运算 8"), [](Win& w) { EXPECT_EQ(displayOf(w), QStringLiteral("78")); }), 0);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace yz::calc::test
