// The driver itself: it must fail on scripts that do not match what the program does,
// and it must never hang on a forgotten modal window.

#include "util.h"

#include "core/runfolder.h"

#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::gui::testutil;

namespace {

bool anyContains(const QStringList& l, const QString& s)
{
    for (const QString& x : l)
        if (x.contains(s))
            return true;
    return false;
}

TEST(Driver, LeftoverStepsFail)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Harness h;
    h.reportToGTest(false);
    h.answer(msg("从未出现"), Answer::Ok);
    h.fileDialogCancel();
    h.run("Host");
    ASSERT_EQ(h.failures().size(), 2);
    EXPECT_TRUE(h.failures()[0].contains("leftover step"));
    EXPECT_TRUE(h.failures()[0].contains("从未出现"));
}

// Qt's classes warn when a program misuses them (a cursor put where the text has no place, a
// painter on nothing): each such warning during a run fails the test and is named. The platform
// plugin's notes on what it cannot do, notes on the machine, and what came before the run are no
// fault of the run.
TEST(Driver, QtWarningsDuringTheRunFail)
{
    registerWindowType(windowSpec("Host"), nullptr);
    qWarning("QTextCursor::setPosition: before the run");
    Harness h;
    h.reportToGTest(false);
    h.afterStart([](Harness&) {
        QTextDocument doc(QStringLiteral("short"));
        QTextCursor c(&doc);
        c.setPosition(139);
        QPixmap nothing;
        QPainter p(&nothing);
        qWarning("This plugin does not support propagateSizeHints()");
        qWarning("PulseAudioService: pa_context_connect() failed"); // the machine has no sound server
        qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    });
    h.run("Host");
    ASSERT_EQ(h.failures().size(), 2) << h.failures().join('\n').toStdString();
    EXPECT_TRUE(h.failures()[0].contains(
        "Qt warning during the run: \"QTextCursor::setPosition: Position '139' out of range\""));
    EXPECT_TRUE(h.failures()[1].contains("QPainter::begin"));
}

TEST(Driver, UnexpectedMessageFailsAndAnswersTheSafeChoice)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Answer a = Answer::Yes;
    Harness h;
    h.reportToGTest(false);
    h.afterStart([&](Harness&) { a = messageBox("确定删除吗？", 4 | 48); });
    h.run("Host");
    EXPECT_EQ(a, Answer::No);
    EXPECT_TRUE(anyContains(h.failures(), "unexpected message box \"确定删除吗？\""));
}

TEST(Driver, MismatchedExpectationFails)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Harness h;
    h.reportToGTest(false);
    h.answer(msg("保存成功", Buttons::Ok, Icon::Information), Answer::Ok);
    h.afterStart([&](Harness&) { messageBox("保存失败", 16); });
    h.run("Host");
    ASSERT_EQ(h.failures().size(), 1);
    EXPECT_TRUE(h.failures()[0].contains("expected message box \"保存成功\""));
}

TEST(Driver, ForgottenModalWindowIsClosedAndReportedInsteadOfHanging)
{
    int destroyed = 0;
    bool returned = false;
    registerWindowType(windowSpec("Host"), nullptr);
    registerWindowType(windowSpec("Forgotten"), [&](Window& w) { w.on(Event::WillBeDestroyed, [&] { ++destroyed; }); });
    Harness h;
    h.reportToGTest(false);
    h.afterStart([&](Harness&) {
        loadWindow("Forgotten", true);
        returned = true;
    });
    EXPECT_EQ(h.run("Host"), 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(anyContains(h.failures(), "modal window Forgotten opened with no scripted step"));
}

TEST(Driver, ModalWindowLeftOpenByItsStepIsClosedAndReported)
{
    registerWindowType(windowSpec("Host"), nullptr);
    registerWindowType(windowSpec("Sticky", {button("b")}), nullptr);
    Harness h;
    h.reportToGTest(false);
    h.onWindow("Sticky", [](Win& w) { w.unit("b").click(); });
    h.afterStart([](Harness&) { loadWindow("Sticky", true); });
    h.run("Host");
    EXPECT_TRUE(anyContains(h.failures(), "modal window Sticky still open after its scripted step"));
}

TEST(Driver, UnreachableUnitsAndMissingNamesAreRefused)
{
    WindowSpec s = windowSpec("Host", {button("b"), [] {
                                           auto u = button("off", 40);
                                           u.props["disabled"] = true;
                                           return u;
                                       }()});
    int clicks = 0;
    registerWindowType(s, [&](Window& w) { w.on("off", Event::Clicked, [&] { ++clicks; }); });
    Harness h;
    h.reportToGTest(false);
    h.afterStart([&](Harness& hh) {
        hh.win("Host").unit("off").click();
        hh.win("Host").unit("nothing").click();
        window("Host")->unit("ghost").setText("x"); // a program fault: reported, harmless
    });
    h.run("Host");
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(anyContains(h.failures(), "cannot click unit off"));
    EXPECT_TRUE(anyContains(h.failures(), "has no unit nothing"));
    EXPECT_TRUE(anyContains(h.failures(), "run time fault: window Host has no unit ghost"));
}

TEST(Driver, ProgramStillRunningAfterTheScriptIsEndedWithANote)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Harness h;
    EXPECT_EQ(h.run("Host"), 0);
    EXPECT_EQ(h.notes().size(), 1);
    EXPECT_TRUE(h.failures().isEmpty());
}

TEST(Driver, RunFolderHoldsForTheRunOnly)
{
    registerWindowType(windowSpec("Host"), nullptr);
    const QString before = yz::runFolder();
    QString during, path;
    Harness h("/fixture/run");
    h.afterStart([&](Harness&) {
        during = yz::runFolder();
        path = yz::runPath("\\yzlib\\x.bmp");
    });
    h.run("Host");
    EXPECT_EQ(during, "/fixture/run");
    EXPECT_EQ(path, "/fixture/run/yzlib/x.bmp");
    EXPECT_EQ(yz::runFolder(), before);
}

} // namespace

namespace {

TEST(Driver, RefusesActionsBehindAModalWindowAndUseOfClosedWindows)
{
    int mainClicks = 0;
    registerWindowType(
        windowSpec("Main", {button("b")}), [&](Window& w) { w.on("b", Event::Clicked, [&] { ++mainClicks; }); });
    registerWindowType(windowSpec("Dlg", {button("ok")}), [](Window& w) {
        w.on("ok", Event::Clicked, [&w] {
            destroyWindow(w);
            w.unit("ok").setCaption("x"); // a program fault: the window is gone
        });
    });
    Harness h;
    h.reportToGTest(false);
    h.onWindow("Dlg", [&](Win& d) {
        h.win("Main").unit("b").click(); // the modal window is in front
        d.unit("ok").click();
    });
    h.afterStart([](Harness&) { loadWindow("Dlg", true); });
    h.run("Main");
    EXPECT_EQ(mainClicks, 0);
    EXPECT_TRUE(anyContains(h.failures(), "cannot click unit b: a modal window is in front"));
    EXPECT_TRUE(anyContains(h.failures(), "unit ok of the closed window Dlg used"));
}

} // namespace
