// The calculator as a new user first meets it: where it opens, moving it by its title strip,
// its help when the text viewer fails, and its captions in the programs' font.
#include "calcdriver.h"

#include "gui/helpviewer.h"
#include "gui/runtime.h"
#include "gui/testdriver/captions.h"

#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QTest>
#include <QWindow>
#include <set>

namespace yz::calc::test {
namespace {

TEST(CalculatorFirstUse, OpensInTheMiddleOfTheScreen)
{
    CalcRun r;
    r.h.screen().w = 1600;
    r.h.screen().h = 900;
    EXPECT_EQ(r.run(QString(),
                  [](Win& w) {
                      EXPECT_EQ(w->left() + w->width() / 2, 800);
                      EXPECT_EQ(w->top() + w->height() / 2, 450);
                  }),
        0);
}

// A drag that starts at `from` (client coordinates) and lets go `by` further on.
QPoint dragFrom(Win& w, QPoint from, QPoint by)
{
    QWidget* client = w->client();
    QWidget* target = client->childAt(from);
    if (!target)
        target = client;
    const QPoint before(w->left(), w->top());
    const QPoint at = target->mapFrom(client, from);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    // Positions are the target's own: once the window follows, the pointer is `by` from its
    // press point in screen terms.
    QTest::mouseMove(target, at + by);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at + by);
    return QPoint(w->left(), w->top()) - before;
}

TEST(CalculatorFirstUse, TheTitleStripDragsTheWindowAndNothingElseDoes)
{
    CalcRun r;
    EXPECT_EQ(r.run(QString(),
                  [](Win& w) {
                      const QPoint by(40, 30);
                      // The strip's own surface, its title label and its picture drag the window.
                      for (const QPoint from : {QPoint(300, 2), QPoint(100, 10), QPoint(5, 5)})
                          EXPECT_EQ(dragFrom(w, from, by), by) << from.x() << "," << from.y();
                      // Below the strip, and on a button inside it, the window stays.
                      for (const QPoint from : {QPoint(300, 130), QPoint(500, 10)})
                          EXPECT_EQ(dragFrom(w, from, by), QPoint()) << from.x() << "," << from.y();
                      EXPECT_EQ(displayOf(w), QStringLiteral("0"));
                  }),
        0);
}

TEST(CalculatorFirstUse, HelpShowsItsTextInAWindowWhenTheViewerEndsBadly)
{
    CalcRun r;
    r.h.processes().exitCode = 3; // xdg-open with no handler for text
    QString shown;
    EXPECT_EQ(r.run(QStringLiteral("[?]"),
                  [&](Win&) {
                      // The viewer's end comes later; the window thread was not held up for it.
                      EXPECT_EQ(yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)), nullptr);
                      QCoreApplication::processEvents();
                      if (yz::gui::Window* v = yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)))
                          shown = v->unit(QStringLiteral("text")).text();
                  }),
        0);
    EXPECT_EQ(shown, QString(calculatorDescriptionText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (const auto& s : r.h.processes().started)
        QFile::remove(s.args.value(0));
}

TEST(CalculatorFirstUse, HelpShowsNoWindowWhenTheViewerEndsWell)
{
    CalcRun r;
    EXPECT_EQ(r.run(QStringLiteral("[?]"),
                  [&](Win&) {
                      QCoreApplication::processEvents();
                      EXPECT_EQ(yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)), nullptr);
                  }),
        0);
    for (const auto& s : r.h.processes().started)
        QFile::remove(s.args.value(0));
}

// The "?" of every window when the viewer ends badly: the built-in text window opens over the
// window that asked, takes input although that window's modal loop runs, sits centred over it,
// says in its title what it shows, and the user closes it while the asking window stays open.
TEST(CalculatorFirstUse, HelpWindowOpensUsableAboveTheWindowThatAsked)
{
    const struct {
        const char* launcher; // "" = the calculator window's own "?"
        const char* window;
        const char* title;
    } cases[] = {
        {"", "CalculatorWindow", "砚舟科学型计算器帮助"},
        {"矩阵运算", "MatrixWindow", "矩阵运算帮助"},
        {"联立方程", "EquationsStatisticsWindow", "联立方程、概要统计运算帮助"},
        {"傅立叶变换", "FourierWindow", "傅立叶运算帮助"},
        {"算式解析", "ExpressionFittingWindow", "算式解析、曲线拟合运算帮助"},
        {"微积分", "CalculusWindow", "微积分帮助"},
        {"复数运算", "ComplexWindow", "复数运算帮助"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        CalcRun r;
        r.h.screen().w = 1600;
        r.h.screen().h = 1000;
        r.h.processes().exitCode = 3; // xdg-open with no handler for text
        bool checked = false;
        auto askForHelp = [&](Win& w) {
            ASSERT_TRUE(w.unit(QStringLiteral("帮助按钮")).click());
            QCoreApplication::processEvents(); // the viewer's bad end comes in
            yz::gui::Window* v = yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName));
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(v->visible());
            EXPECT_FALSE(v->blocked());
            EXPECT_EQ(v->caption(), QString::fromUtf8(c.title));
            // A window manager keeps a window above the one it is transient for.
            ASSERT_NE(v->widget()->windowHandle(), nullptr);
            EXPECT_EQ(v->widget()->windowHandle()->transientParent(), w->widget()->windowHandle());
            EXPECT_NEAR(v->left() + v->width() / 2, w->left() + w->width() / 2, 1);
            EXPECT_NEAR(v->top() + v->height() / 2, w->top() + w->height() / 2, 1);
            Win viewer = r.h.win(QLatin1String(yz::gui::TextViewerWindowName));
            EXPECT_TRUE(viewer.unit(QStringLiteral("text")).key(Qt::Key_PageDown));
            viewer.close();
            EXPECT_EQ(yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)), nullptr);
            EXPECT_TRUE(w);
            EXPECT_FALSE(w->blocked());
            checked = true;
        };
        if (*c.launcher) {
            r.h.onWindow(QString::fromUtf8(c.window), [&](Win& w) {
                askForHelp(w);
                w.unit(QStringLiteral("关闭按钮")).click();
            });
            EXPECT_EQ(r.run(QString::fromUtf8(c.launcher)), 0);
        } else {
            EXPECT_EQ(r.run(QString(), askForHelp), 0);
        }
        EXPECT_TRUE(checked);
        for (const auto& s : r.h.processes().started)
            QFile::remove(s.args.value(0));
    }
}

// No viewer named for plain text: xdg-open would try every fallback for seconds before it
// failed, so the text shows in the built-in window at once and nothing is started.
TEST(CalculatorFirstUse, HelpWithNoViewerOnTheDesktopShowsItsWindowAtOnce)
{
    CalcRun r;
    yz::gui::test::DesktopFixture noViewer(false);
    r.h.processes().exitCode.reset(); // were it started, it would not end within the test
    QString shown;
    EXPECT_EQ(r.run(QStringLiteral("[?]"),
                  [&](Win&) {
                      if (yz::gui::Window* v = yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)))
                          shown = v->unit(QStringLiteral("text")).text();
                      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                  }),
        0);
    EXPECT_EQ(shown.toStdString(),
        QString(calculatorDescriptionText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString());
    EXPECT_TRUE(r.h.processes().started.empty());
}

// While the viewer starts the pointer says so: until the viewer has ended (handing the file to
// one already running) or a few seconds have passed, whichever comes first.
TEST(CalculatorFirstUse, ThePointerIsBusyWhileTheViewerStarts)
{
    auto busy = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::BusyCursor;
    };
    CalcRun r;
    r.h.processes().exitCode.reset();
    EXPECT_EQ(r.run(QStringLiteral("[?]"),
                  [&](Win& w) {
                      ASSERT_EQ(r.h.processes().started.size(), 1u);
                      EXPECT_TRUE(busy());
                      r.h.processes().finish(0, 0);
                      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                      EXPECT_FALSE(busy()) << "the viewer has ended";
                      play(w, QStringLiteral("[?]"));
                      EXPECT_TRUE(busy());
                      r.h.advance(4000);
                      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                      EXPECT_TRUE(busy());
                      r.h.advance(2000);
                      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                      EXPECT_FALSE(busy()) << "the viewer is still running, its window long up";
                      EXPECT_EQ(yz::gui::window(QLatin1String(yz::gui::TextViewerWindowName)), nullptr);
                      play(w, QStringLiteral("[?]"));
                      EXPECT_TRUE(busy());
                  }),
        0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the run's end takes the busy pointer away";
    for (const auto& s : r.h.processes().started)
        QFile::remove(s.args.value(0));
}

// A window list (the window manager's, Alt+Tab) names each window as the window names itself
// in its drawn title strip (spacing blanks aside; the calculator's strip adds its version).
TEST(CalculatorFirstUse, EveryWindowIsTitledAsItsTitleStripReads)
{
    const struct {
        const char* launcher; // "" = the calculator window
        const char* window;
        const char* strip; // the label of its title strip
        const char* title;
    } cases[] = {
        {"", "CalculatorWindow", "标签1", "砚舟科学型计算器"},
        {"矩阵运算", "MatrixWindow", "标签", "矩阵运算"},
        {"联立方程", "EquationsStatisticsWindow", "标签1", "联立方程、概要统计运算"},
        {"概要统计", "EquationsStatisticsWindow", "标签1", "联立方程、概要统计运算"},
        {"傅立叶变换", "FourierWindow", "标签3", "傅立叶运算"},
        {"算式解析", "ExpressionFittingWindow", "标签1", "算式解析、曲线拟合运算"},
        {"曲线拟合", "ExpressionFittingWindow", "标签1", "算式解析、曲线拟合运算"},
        {"微积分", "CalculusWindow", "标签", "微积分"},
        {"复数运算", "ComplexWindow", "标签", "复数运算"},
        {"数据配置", "DataConfigWindow", "标签3", "数据配置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launcher);
        CalcRun r;
        bool seen = false;
        auto check = [&](Win& w) {
            EXPECT_EQ(w->widget()->windowTitle().toStdString(), c.title);
            const QString drawn = w->unit(QString::fromUtf8(c.strip)).caption().remove(QLatin1Char(' '));
            EXPECT_TRUE(drawn.startsWith(QString::fromUtf8(c.title))) << drawn.toStdString();
            seen = true;
        };
        if (*c.launcher) {
            r.h.onWindow(QString::fromUtf8(c.window), [&](Win& w) {
                check(w);
                yz::gui::destroyWindow(w.window());
            });
            EXPECT_EQ(r.run(QString::fromUtf8(c.launcher)), 0);
        } else {
            EXPECT_EQ(r.run(QString(), check), 0);
        }
        EXPECT_TRUE(seen);
    }
}

// Escape leaves the data configuration as its 取消 does and the help text as its close box
// does; the window that asked for the help stays.
TEST(CalculatorFirstUse, EscapeClosesTheDataConfigurationAndTheHelpText)
{
    CalcRun r;
    r.h.processes().exitCode = 3; // xdg-open with no handler for text
    bool configClosed = false;
    r.h.onWindow(QStringLiteral("DataConfigWindow"), [&](Win& w) {
        ASSERT_TRUE(w.unit(QStringLiteral("计算精度编辑框")).key(Qt::Key_Escape));
        configClosed = !w;
        if (w)
            yz::gui::destroyWindow(w.window());
    });
    EXPECT_EQ(r.run(QStringLiteral("数据配置 [?]"),
                  [&](Win& w) {
                      QCoreApplication::processEvents(); // the viewer's bad end comes in
                      Win viewer = r.h.win(QLatin1String(yz::gui::TextViewerWindowName));
                      ASSERT_TRUE(viewer);
                      ASSERT_TRUE(viewer.unit(QStringLiteral("text")).key(Qt::Key_Escape));
                      EXPECT_FALSE(viewer);
                      EXPECT_TRUE(w);
                  }),
        0);
    EXPECT_TRUE(configClosed);
}

// Captions whose own text is longer than the unit the layout gives them ("window.unit").
const std::set<QString> kLongerThanTheirUnit = {};

TEST(CalculatorFirstUse, EveryCaptionFitsItsUnitInTheProgramsFont)
{
    CalcRun r;
    EXPECT_EQ(r.run(QString(),
                  [](Win&) {
                      EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
                      QStringList misfits;
                      for (const auto& m : yz::gui::test::captionMisfits())
                          if (!kLongerThanTheirUnit.count(m.window + QLatin1Char('.') + m.unit))
                              misfits << m.describe();
                      EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
                  }),
        0);
}

} // namespace
} // namespace yz::calc::test
