// What a new user sees of the run time first: background pictures drawn once, borderless
// windows dragged by their drawn title strip, message boxes wide enough for their title, help
// texts that still show when the viewer fails, toolbar buttons without a tip.

#include "util.h"

#include "gui/helpviewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWindow>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::gui::testutil;

namespace {

// ------------------------------------------------------------------ background pictures

QString redPicture(const QTemporaryDir& dir, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = dir.filePath("picture.png");
    img.save(path);
    return path;
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

TEST(BackgroundPicture, DrawnOnceScaledAndCentredUnlessTheLayoutTilesIt)
{
    QTemporaryDir dir;
    // The splash's third picture in the splash's window: taller than the window, narrower in
    // proportion, so a tiled brush shows a second copy at the right.
    WindowSpec once = windowSpec("Once", {}, 500, 360);
    once.borderless = true;
    once.backgroundColor = "#000000";
    WindowSpec tiled = once;
    tiled.name = "Tiled";
    tiled.tileBackground = true;
    registerWindowType(once, nullptr);
    registerWindowType(tiled, nullptr);
    QImage onceShot, tiledShot;
    Harness h;
    h.afterStart([&](Harness&) {
        const QString picture = redPicture(dir, 400, 429);
        Window* a = loadWindow("Tiled", false);
        ASSERT_TRUE(a && a->setBackgroundPicture(picture));
        tiledShot = a->client()->grab().toImage();
        Window* b = loadWindow("Once", false);
        ASSERT_TRUE(b && b->setBackgroundPicture(picture));
        onceShot = b->client()->grab().toImage();
    });
    h.run("Once");
    ASSERT_EQ(onceShot.size(), QSize(500, 360));
    // 400 x 429 scaled into 500 x 360 keeps its shape: about 336 wide, from x 82 to 418.
    struct Probe {
        int x, y;
        bool redOnce;
        bool redTiled;
    };
    const Probe probes[] = {{250, 180, true, true}, {90, 5, true, true}, {410, 355, true, true}, {20, 180, false, true},
        {460, 180, false, true}, {499, 0, false, true}};
    for (const Probe& p : probes) {
        EXPECT_EQ(isRed(onceShot.pixel(p.x, p.y)), p.redOnce) << p.x << "," << p.y;
        EXPECT_EQ(isRed(tiledShot.pixel(p.x, p.y)), p.redTiled) << p.x << "," << p.y;
    }
}

// ------------------------------------------------------------------ labels

// Rows of `shot` with dark ink, as [first, last]; {-1, -1} for none.
std::pair<int, int> inkRows(const QImage& shot)
{
    int first = -1, last = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

// A label lower than a line of its font draws the line in its middle (the CJK faces keep their
// glyphs low in a tall line box); a taller one draws from the top. It settles that when drawn,
// and again after a change of height.
TEST(Labels, ALabelLowerThanALineDrawsItInTheMiddleAndSettlesAgainAfterAResize)
{
    registerWindowType(windowSpec("Labels",
                           {unitSpec("low", unit_types::Label, 10, 10, 120, 12, "汉字汉字"),
                               unitSpec("tall", unit_types::Label, 10, 40, 120, 60, "汉字汉字")}),
        nullptr);
    std::pair<int, int> low, tall, lowMadeTall;
    Harness h;
    h.afterStart([&](Harness&) {
        Window& w = *window("Labels");
        low = inkRows(w.unit("low").widget()->grab().toImage());
        tall = inkRows(w.unit("tall").widget()->grab().toImage());
        w.unit("low").move(std::nullopt, std::nullopt, std::nullopt, 60);
        lowMadeTall = inkRows(w.unit("low").widget()->grab().toImage());
    });
    h.run("Labels");
    const int lineHeight = QFontMetrics(QApplication::font()).height();
    ASSERT_GT(lineHeight, 12);
    // Whole inside the 12 pixels, about as far from the top as from the bottom.
    ASSERT_GE(low.first, 0);
    EXPECT_LE(low.second, 11);
    EXPECT_LE(std::abs(low.first - (11 - low.second)), 2) << low.first << ".." << low.second;
    // From the top: the ink starts within the line's first half.
    ASSERT_GE(tall.first, 0);
    EXPECT_LT(tall.first, lineHeight / 2);
    EXPECT_EQ(lowMadeTall, tall);
}

// ------------------------------------------------------------------ the drawn title strip

QPoint dragBy(Window& w, QPoint from, QPoint by)
{
    QWidget* target = w.client()->childAt(from);
    if (!target)
        target = w.client();
    const QPoint before(w.left(), w.top());
    const QPoint at = target->mapFrom(w.client(), from);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(target, at + by);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at + by);
    return QPoint(w.left(), w.top()) - before;
}

TEST(DragStrip, PressesInTheStripOnTheSurfaceOrOnUnitsWithoutMouseInputDrag)
{
    WindowSpec s = windowSpec("Strip",
        {unitSpec("标题", unit_types::TransparentLabel, 0, 0, 200, 20, "标题"),
            unitSpec("图标", unit_types::PictureBox, 200, 0, 20, 20),
            unitSpec("关闭", unit_types::Button, 260, 0, 30, 20, "×"),
            unitSpec("正文", unit_types::Label, 0, 40, 200, 20, "正文")});
    s.borderless = true;
    s.dragStrip = 24;
    WindowSpec fixed = s;
    fixed.name = "NoStrip";
    fixed.dragStrip = 0;
    registerWindowType(s, nullptr);
    registerWindowType(fixed, nullptr);
    int pressed = 0;
    Harness h;
    h.afterStart([&](Harness&) {
        Window* w = window("Strip");
        ASSERT_TRUE(w);
        w->on(Event::LeftPressed, [&] { ++pressed; });
        const QPoint by(30, 20);
        struct Case {
            QPoint from;
            bool drags;
        };
        const Case cases[] = {{{100, 10}, true}, {{210, 10}, true}, {{240, 22}, true}, {{275, 10}, false},
            {{100, 50}, false}, {{240, 30}, false}};
        for (const Case& c : cases)
            EXPECT_EQ(dragBy(*w, c.from, by), c.drags ? by : QPoint()) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(pressed, 5); // every press but the button's still reaches the window
        Window* still = loadWindow("NoStrip", false);
        ASSERT_TRUE(still);
        EXPECT_EQ(dragBy(*still, {100, 10}, by), QPoint());
    });
    h.run("Strip");
}

// ------------------------------------------------------------------ message box titles

TEST(RealWidgets, MessageBoxesAreWideEnoughForTheirTitle)
{
    registerWindowType(windowSpec("Host"), nullptr);
    struct Case {
        const char* text;
        const char* title;
    };
    const Case cases[] = {{"保存成功", "保存"}, {"设置成功", "设置"}, {"OK", "严重错误"}, {"短", "确认恢复"}};
    std::vector<int> widths;
    Harness h;
    h.useRealDialogs();
    for (const Case& c : cases)
        h.answer(msg(QString::fromUtf8(c.text)), Answer::Ok);
    h.afterStart([&](Harness&) {
        for (const Case& c : cases) {
            QTimer::singleShot(0, qApp, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                        widths.push_back(b->width());
            });
            messageBox(QString::fromUtf8(c.text), Buttons::Ok, Icon::Information, QString::fromUtf8(c.title));
        }
    });
    h.run("Host");
    ASSERT_EQ(widths.size(), std::size(cases));
    // The frame's title bar needs the title in its bold face and room for the window's icon
    // and its three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_GE(widths[i], QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(cases[i].title)) + 120)
            << cases[i].title;
}

// ------------------------------------------------------------------ help texts

TEST(HelpViewer, AViewerThatEndsBadlyLeavesTheTextInTheBuiltInWindow)
{
    registerWindowType(windowSpec("Host"), nullptr);
    const QString text = QStringLiteral("说明\n第二行");
    struct Case {
        std::optional<int> exitCode;
        bool windowAfter;
    };
    const Case cases[] = {{0, false}, {1, true}, {4, true}, {std::nullopt, false}};
    for (const Case& c : cases) {
        bool windowAtOnce = true, windowAfter = false;
        QString shown;
        QString file;
        Harness h;
        h.processes().exitCode = c.exitCode;
        h.afterStart([&](Harness&) {
            file = showHelpText(text, "viewer").file;
            windowAtOnce = window(TextViewerWindowName) != nullptr;
            QCoreApplication::processEvents();
            Window* v = window(TextViewerWindowName);
            windowAfter = v != nullptr;
            if (v)
                shown = v->unit("text").text();
        });
        h.run("Host");
        EXPECT_FALSE(windowAtOnce);
        EXPECT_EQ(windowAfter, c.windowAfter) << c.exitCode.value_or(-1);
        if (c.windowAfter) {
            EXPECT_EQ(shown, text);
        }
        QFile::remove(file);
    }
}

// Asked from inside a modal window: the text window is not blocked by it, stays above it, is
// titled after it when no title is given, and the user can close it while the modal one stays.
TEST(HelpViewer, TheBuiltInWindowOpensOverTheModalWindowThatAskedAndTakesInput)
{
    registerWindowType(windowSpec("Host"), nullptr);
    registerWindowType(windowSpec("Dialog", {button("ok")}), nullptr);
    bool checked = false;
    Harness h;
    h.processes().exitCode = 1;
    h.onWindow("Dialog", [&](Win& d) {
        const QString file = showHelpText("说明", "viewer").file;
        QCoreApplication::processEvents();
        Window* v = window(TextViewerWindowName);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->visible());
        EXPECT_FALSE(v->blocked());
        EXPECT_EQ(v->caption(), "Dialog帮助");
        ASSERT_NE(v->widget()->windowHandle(), nullptr);
        EXPECT_EQ(v->widget()->windowHandle()->transientParent(), d->widget()->windowHandle());
        Win viewer = h.win(TextViewerWindowName);
        EXPECT_TRUE(viewer.unit("text").key(Qt::Key_End));
        viewer.close();
        EXPECT_EQ(window(TextViewerWindowName), nullptr);
        EXPECT_TRUE(d.unit("ok").click());
        d.close();
        QFile::remove(file);
        checked = true;
    });
    h.afterStart([](Harness&) { loadWindow("Dialog", true); });
    EXPECT_EQ(h.run("Host"), 0);
    EXPECT_TRUE(checked);
}

TEST(HelpViewer, AViewerEndingAfterTheRunShowsNothing)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Harness h;
    h.processes().exitCode.reset();
    QString file;
    h.afterStart([&](Harness&) { file = showHelpText("x", "viewer").file; });
    h.run("Host");
    ASSERT_EQ(h.processes().started.size(), 1u);
    h.processes().finish(0, 1); // no run to show it in: nothing happens
    QFile::remove(file);
}

TEST(HelpViewer, TheRealViewerIsWatchedUntilItEnds)
{
    registerWindowType(windowSpec("Host"), nullptr);
    auto real = makeRealProcess();
    QStringList shown;
    const struct {
        const char* program;
        bool showsWindow;
    } cases[] = {{"true", false}, {"false", true}, {"/nonexistent/viewer", true}};
    for (const auto& c : cases) {
        Harness h;
        QString file;
        bool windowAfter = false;
        h.afterStart([&](Harness&) {
            services().process = real;
            file = showHelpText("说明", QString::fromUtf8(c.program)).file;
            for (int i = 0; i < 200 && !window(TextViewerWindowName); ++i) {
                QTest::qWait(10);
                if (i > 50 && !c.showsWindow)
                    break;
            }
            windowAfter = window(TextViewerWindowName) != nullptr;
        });
        h.run("Host");
        EXPECT_EQ(windowAfter, c.showsWindow) << c.program;
        QFile::remove(file);
    }
}

// ------------------------------------------------------------------ toolbar tips

QString shownTip(QWidget* button)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
        ADD_FAILURE() << "an earlier tip does not go";
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(button, &hover);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

TEST(ToolbarTips, AnEntryWithoutATipShowsNone)
{
    UnitSpec bar = unitSpec("工具条1", unit_types::Toolbar, 0, 0, 300, 40);
    bar.toolbar = {
        ToolbarEntrySpec{"新建", "新建文件"}, ToolbarEntrySpec{"天气预报", ""}, ToolbarEntrySpec{"退出", ""}};
    registerWindowType(windowSpec("Bar", {bar}), nullptr);
    QStringList tips;
    Harness h;
    h.afterStart([&](Harness&) {
        auto* tb = qobject_cast<QToolBar*>(window("Bar")->findUnit("工具条1")->widget());
        ASSERT_TRUE(tb);
        for (QAction* a : tb->actions())
            tips << shownTip(tb->widgetForAction(a));
    });
    h.run("Bar");
    EXPECT_EQ(tips, (QStringList{"新建文件", "", ""}));
}

} // namespace
