// Services: message-box flags, file dialogs and the shared dialog unit, timers under
// virtual time, tray and balloon, processes and the help-text viewer, a real message box.

#include "util.h"

#include "gui/helpviewer.h"
#include "gui/testdriver/desktop.h"

#include "core/fileops.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::gui::testutil;

namespace {

// Each case pairs a flags value with the buttons and icon the decoder must give. By the table, 0,
// 1, 3 and 4 give Ok, OkCancel, YesNoCancel and YesNo, and 16, 32, 48 and 64 give Stop, Question,
// Warning and Information. 80 is 64 plus 16 and expects Information, so it fixes which icon wins
// when both bits are set.
TEST(MessageFlags, DecodeButtonsAndIcon)
{
    struct Case {
        int flags;
        Buttons b;
        Icon i;
    };
    const Case cases[] = {
        {0, Buttons::Ok, Icon::None},
        {16, Buttons::Ok, Icon::Stop},
        {48, Buttons::Ok, Icon::Warning},
        {64, Buttons::Ok, Icon::Information},
        {68, Buttons::YesNo, Icon::Information},
        {52, Buttons::YesNo, Icon::Warning},
        {80, Buttons::Ok, Icon::Information},
        {3 | 32, Buttons::YesNoCancel, Icon::Question},
        {1, Buttons::OkCancel, Icon::None},
        {4 | 16, Buttons::YesNo, Icon::Stop},
    };
    // Streaming the flags into each expectation names the failing case in the test output.
    for (const Case& c : cases) {
        const DecodedFlags d = decodeMessageFlags(c.flags);
        EXPECT_EQ(d.buttons, c.b) << c.flags;
        EXPECT_EQ(d.icon, c.i) << c.flags;
    }
}

// A box closed without a click must answer No where only Yes and No exist, Cancel wherever Cancel
// is offered, and Ok for a lone Ok.
TEST(MessageFlags, DismissAnswersTheSafeChoice)
{
    EXPECT_EQ(dismissAnswer(Buttons::Ok), Answer::Ok);
    EXPECT_EQ(dismissAnswer(Buttons::YesNo), Answer::No);
    EXPECT_EQ(dismissAnswer(Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(dismissAnswer(Buttons::OkCancel), Answer::Cancel);
}

// The harness checks each scripted answer() against the box shown, in call order, and replies with
// the scripted Answer. The flags 3 | 32 decode to YesNoCancel with Question, as the first test
// shows, so they match the first script entry.
TEST(MessageBoxes, DefaultTitleIsRecordedAsNoTitle)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Answer a1 = Answer::Ok, a2 = Answer::Ok;
    Harness h;
    h.defaultTitle("砚舟记事伴侣");
    h.answer(msg("文件已更改，是否保存", Buttons::YesNoCancel, Icon::Question).noTitle(), Answer::No);
    h.answer(msg("本版本暂不支持", Buttons::Ok, Icon::Information).withTitle("说明"), Answer::Ok);
    h.afterStart([&](Harness&) {
        a1 = messageBox("文件已更改，是否保存", 3 | 32);
        a2 = messageBox("本版本暂不支持", Buttons::Ok, Icon::Information, QStringLiteral("说明"));
    });
    h.run("Host");
    EXPECT_EQ(a1, Answer::No);
    EXPECT_EQ(a2, Answer::Ok);
    ASSERT_EQ(h.messages().size(), 2u);
    // A box shown without its own title records no title, but its shown title is the harness
    // default set above.
    EXPECT_FALSE(h.messages()[0].title.has_value());
    EXPECT_EQ(h.messages()[0].shownTitle, "砚舟记事伴侣");
    EXPECT_EQ(h.messages()[1].shownTitle, "说明");
}

// Filters are name|pattern pairs. Each pair becomes "name (patterns)", with ';' turned into
// spaces. Empty input gives an empty list, a trailing '|' adds no entry, a name with no pattern
// gets "(*)", and ".psd" passes through unchanged.
TEST(FileDialogs, FilterConversion)
{
    struct Case {
        QString in;
        QStringList out;
    };
    const Case cases[] = {
        {"", {}},
        {"bmp文件|*.bmp", {"bmp文件 (*.bmp)"}},
        {"所有图片|*.gif;*.jpg;*.png;*.bmp;.psd;*.jpeg|gif文件|*.gif|JPG文件|*.jpg;*.jpeg|所有文件|*.*",
            {"所有图片 (*.gif *.jpg *.png *.bmp .psd *.jpeg)", "gif文件 (*.gif)", "JPG文件 (*.jpg *.jpeg)",
                "所有文件 (*.*)"}},
        {"播放列表|*.pey|", {"播放列表 (*.pey)"}},
        {"文本", {"文本 (*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertFilter(c.in), c.out) << c.in.toStdString();
}

// One common-dialog unit is shown three times. Its props persist between show() calls, so each
// FileExpect, matched in order, lists values set by earlier uses as well as the current one.
TEST(FileDialogs, CommonDialogKeepsItsPropertiesBetweenUses)
{
    WindowSpec s = windowSpec("Main",
        {unitSpec("通用对话框1", unit_types::CommonDialog, 0, 0, 0, 0, {},
            {{"filter", "所有图片|*.gif;*.jpg|所有文件|*.*"}})});
    registerWindowType(s, nullptr);
    // second starts true and the others false, so each expectation can only pass if show() really
    // wrote that variable.
    bool first = false, second = true, third = false;
    QString name;
    Harness h;
    // background picture: only the title is set, the layout filter applies
    h.fileDialog(
        FileExpect{DialogKind::Open, "选择背景图片", "所有图片|*.gif;*.jpg|所有文件|*.*", {}, "", {}}, "/tmp/a.jpg");
    // an export sets kind, filter and suffix; the title stays from the last user
    h.fileDialogCancel(FileExpect{DialogKind::Save, "选择背景图片", "bmp文件|*.bmp", {}, "", "bmp"});
    // another use setting only the title still offers the bmp filter and save kind
    h.fileDialog(FileExpect{DialogKind::Save, "存为图片", "bmp文件|*.bmp", {}, "", "bmp"}, "/tmp/p.bmp");
    h.afterStart([&](Harness&) {
        auto* d = window("Main")->unitAs<CommonDialogUnit>("通用对话框1");
        d->props.title = "选择背景图片";
        first = d->show();
        name = d->fileName();
        d->props.fileName = "";
        d->props.kind = DialogKind::Save;
        d->props.filter = "bmp文件|*.bmp";
        d->props.suffix = "bmp";
        second = d->show();
        d->props.title = "存为图片";
        third = d->show();
    });
    h.run("Main");
    EXPECT_TRUE(first);
    EXPECT_EQ(name, "/tmp/a.jpg");
    EXPECT_FALSE(second);
    EXPECT_TRUE(third);
    // The cancelled second show is recorded too, which makes three.
    EXPECT_EQ(h.fileDialogs().size(), 3u);
}

// folder and cancelled start as "x", so the empty string checked at the end proves that a
// cancelled folder dialog returns "" rather than leaving the variable untouched.
TEST(FileDialogs, MultiOpenAndFolderShorthands)
{
    registerWindowType(windowSpec("Host"), nullptr);
    QStringList many;
    QString folder = "x", cancelled = "x";
    Harness h;
    h.fileDialog(
        FileExpect{DialogKind::MultiOpen, "添加", "音乐|*.mp3", {}, {}, {}}, QStringList{"/m/a.mp3", "/m/b.mp3"});
    // The designated initialisers leave every field not named at its default.
    h.fileDialog(FileExpect{.kind = DialogKind::Folder, .title = "选择目录"}, "/m");
    h.fileDialogCancel(FileExpect{.kind = DialogKind::Folder});
    h.afterStart([&](Harness&) {
        many = multiFileOpenDialog("添加", "音乐|*.mp3");
        folder = browseForFolder("选择目录");
        cancelled = browseForFolder("选择目录");
    });
    h.run("Host");
    EXPECT_EQ(many, (QStringList{"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_EQ(folder, "/m");
    EXPECT_EQ(cancelled, "");
}

// t1 takes its 300 ms period from the layout, and t2 gets 500 ms at start. Over 1000 virtual ms
// they fire in time order: t1 at 300, 600 and 900, t2 at 500 and 1000. The log shows the fake
// clock's seconds and milliseconds, which the expected strings show starting at 00.000.
TEST(Timers, VirtualTimeFiresTimersInOrderAndPeriodsRestart)
{
    WindowSpec s = windowSpec("Clock",
        {unitSpec("t1", unit_types::Timer, 0, 0, 0, 0, {}, {{"period", 300}}),
            unitSpec("t2", unit_types::Timer, 0, 0, 0, 0)});
    QStringList log;
    registerWindowType(s, [&](Window& w) {
        w.on("t1", Event::Tick, [&] {
            log << QStringLiteral("t1@%1").arg(Runtime::current().services().clock->now().time().toString("ss.zzz"));
        });
        w.on("t2", Event::Tick, [&] {
            log << QStringLiteral("t2@%1").arg(Runtime::current().services().clock->now().time().toString("ss.zzz"));
        });
    });
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("Clock");
        // t2 has no period in its layout, so it does not tick until this call.
        w.unitAs<TimerUnit>("t2")->setPeriod(500);
        hh.advance(1000);
        log << "-";
        // In the next 900 ms, up to 1900, t1 fires at 1400 and 1800. That is counted from 1000,
        // not from its last tick at 900, which would give 1300, 1700 and possibly more.
        w.unitAs<TimerUnit>("t1")->setPeriod(400); // starts anew from now (1000)
        w.unitAs<TimerUnit>("t2")->setPeriod(0); // stops
        hh.advance(900);
    });
    h.run("Clock");
    EXPECT_EQ(log,
        (QStringList{"t1@00.300", "t2@00.500", "t1@00.600", "t1@00.900", "t2@01.000", "-", "t1@01.400", "t1@01.800"}));
}

// The Splash timer's own tick destroys its window. After 4999 ms the window still exists, and one
// more millisecond fires the tick.
TEST(Timers, ATickMayCloseItsOwnWindow)
{
    WindowSpec splash =
        windowSpec("Splash", {unitSpec("时钟1", unit_types::Timer, 0, 0, 0, 0, {}, {{"period", 5000}})});
    registerWindowType(splash, [](Window& w) { w.on("时钟1", Event::Tick, [&w] { destroyWindow(w); }); });
    registerWindowType(windowSpec("Host"), nullptr);
    bool closedAt4999 = true, closedAt5000 = false;
    Harness h;
    h.onWindow("Splash", [&](Win& w) {
        h.advance(4999);
        // A Win handle tests false once its window is gone.
        closedAt4999 = !w;
        h.advance(1);
        closedAt5000 = !w;
    });
    h.afterStart([](Harness&) { loadWindow("Splash", true); });
    h.run("Host");
    EXPECT_FALSE(closedAt4999);
    EXPECT_TRUE(closedAt5000);
    // No timer may remain once the window that owned it is destroyed, and closing from inside the
    // tick must record no failure.
    EXPECT_EQ(h.clock().activeTimers(), 0);
    EXPECT_TRUE(h.failures().isEmpty());
}

// hh.tray(n) delivers tray event codes to the window's TrayEvent handler in order. The balloon
// service records each request's text, position and style.
TEST(Tray, IconEventsAndBalloonGoThroughTheServices)
{
    WindowSpec s = windowSpec("Main", {unitSpec("气球提示框1", unit_types::BalloonTip, 0, 0, 0, 0)});
    std::vector<int> codes;
    registerWindowType(s, [&](Window& w) { w.on(Event::TrayEvent, [&](EventArgs& a) { codes.push_back(a.code); }); });
    bool shownBefore = false, shownAfter = true;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("Main");
        setTrayIcon(w, QStringLiteral(":/none.png"), "砚舟记事伴侣"); // a missing picture still gives an icon entry
        setTrayIcon(w, QIcon(QPixmap(16, 16)), "砚舟记事伴侣");
        // shown() reports whether the tray service currently holds an icon for this window. It is
        // checked both before and after removeTrayIcon.
        shownBefore = hh.trayService().shown(w);
        w.unitAs<BalloonUnit>("气球提示框1")->show(1024, 768, "hi,我在这块儿！", 6, true);
        hh.tray(1);
        hh.tray(2);
        hh.tray(3);
        removeTrayIcon(w);
        shownAfter = hh.trayService().shown(w);
    });
    h.run("Main");
    EXPECT_TRUE(shownBefore);
    EXPECT_FALSE(shownAfter);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(h.balloons().shown.size(), 1u);
    EXPECT_EQ(h.balloons().shown[0].request.text, "hi,我在这块儿！");
    EXPECT_EQ(h.balloons().shown[0].request.x, 1024);
    EXPECT_EQ(h.balloons().shown[0].request.style, 6);
}

// dateTimeText zero-pads to "yyyy-MM-dd hh:mm:ss". Two fake clocks given the same seed must draw
// the same sequence, and every value must stay within the inclusive range 1 to 5.
TEST(Clock, DateTimeTextAndSeededRandom)
{
    EXPECT_EQ(yz::dateTimeText(QDateTime(QDate(2007, 4, 9), QTime(2, 25, 0))), "2007-04-09 02:25:00");
    FakeClock a, b;
    a.seed(7);
    b.seed(7);
    for (int i = 0; i < 20; ++i) {
        const int x = a.random(1, 5);
        EXPECT_EQ(x, b.random(1, 5));
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 5);
    }
}

// showHelpText writes the text as UTF-8 to a file under the temp path and starts the viewer with
// that file as its only argument. Without a program name it uses xdg-open. If the start fails, the
// result is not external and the text appears in the text viewer window with CRLF changed to LF.
TEST(HelpViewer, StartsTheViewerOnAPrivateUtf8FileOrFallsBackToAWindow)
{
    registerWindowType(windowSpec("Host"), nullptr);
    const QString text = QStringLiteral("矩阵运算说明\r\n\r\n第二行");
    DesktopFixture desktop(true);
    HelpShowResult ok, failed;
    QString fallbackText;
    Harness h;
    h.afterStart([&](Harness& hh) {
        ok = showHelpText(text, "my-viewer");
        // This makes the fake process service report failure for the next start. That start is
        // still recorded, which is why two are expected.
        hh.processes().succeed = false;
        failed = showHelpText(text);
        if (Window* v = window(TextViewerWindowName))
            fallbackText = v->unit("text").text();
    });
    h.run("Host");
    ASSERT_EQ(h.processes().started.size(), 2u);
    EXPECT_EQ(h.processes().started[0].program, "my-viewer");
    EXPECT_EQ(h.processes().started[0].args, QStringList{ok.file});
    EXPECT_EQ(h.processes().started[1].program, "xdg-open");
    EXPECT_TRUE(ok.external);
    EXPECT_FALSE(failed.external);
    EXPECT_TRUE(ok.file.startsWith(QDir::tempPath()));
    QFile f(ok.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
    // The help file must be readable by its owner but not by others.
    EXPECT_TRUE(f.permissions() & QFileDevice::ReadOwner);
    EXPECT_FALSE(f.permissions() & QFileDevice::ReadOther);
    EXPECT_EQ(fallbackText, QString(text).replace("\r\n", "\n"));
    QFile::remove(ok.file);
    QFile::remove(failed.file);
}

// startProgram with no arguments must record an empty argument vector and pass the working folder
// through unchanged.
TEST(Processes, StartDetachedGetsAnArgumentVector)
{
    registerWindowType(windowSpec("Host"), nullptr);
    Harness h;
    h.afterStart([&](Harness&) { startProgram("/run/yzlib/yzcounter", {}, "/run/yzlib"); });
    h.run("Host");
    ASSERT_EQ(h.processes().started.size(), 1u);
    EXPECT_EQ(h.processes().started[0].program, "/run/yzlib/yzcounter");
    EXPECT_TRUE(h.processes().started[0].args.isEmpty());
    EXPECT_EQ(h.processes().started[0].workDir, "/run/yzlib");
}

// A real detached shell writes the child's YZ_RUN_FOLDER (or "unset") and its pwd into the file
// passed as $0. The variable is set in this process only around the start, and the child must not
// see it.
TEST(Processes, RealStartKeepsTheChildOutOfOurRunFolderOverride)
{
    // The calculator started from the notebook must find its own folder, not the notebook's.
    QTemporaryDir dir;
    const QString out = dir.filePath("env.txt");
    qputenv("YZ_RUN_FOLDER", "/somewhere/else");
    const bool started = makeRealProcess()->startDetached(
        "/bin/sh", {"-c", "printf '%s|%s' \"${YZ_RUN_FOLDER-unset}\" \"$(pwd)\" > \"$0\"", out}, dir.path());
    // Unsetting the variable right after the start keeps it from reaching the tests that run
    // later.
    qunsetenv("YZ_RUN_FOLDER");
    ASSERT_TRUE(started);
    QFile f(out);
    // The child is detached, so the test polls for a non-empty file for up to 200 × 10 ms = 2 s.
    for (int i = 0; i < 200 && !(f.exists() && f.size() > 0); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing with canonicalPath lets a temp folder reached through a symlink still match what
    // pwd prints.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "unset|" + QDir(dir.path()).canonicalPath());
    // A program that does not exist makes startDetached return false.
    EXPECT_FALSE(makeRealProcess()->startDetached(dir.filePath("no-such-program"), {}, dir.path()));
}

// ------------------------------------------------------------------ level 2: the real widgets

TEST(RealWidgets, MessageBoxShowsChineseButtonsAndReturnsTheClickedAnswer)
{
    // With real dialogs a QMessageBox is shown. The harness then answers it with the scripted Yes,
    // and the test checks that the buttons carry Chinese texts.
    registerWindowType(windowSpec("Host"), nullptr);
    Answer got = Answer::Cancel;
    QStringList buttonTexts;
    Harness h;
    h.useRealDialogs();
    h.defaultTitle("砚舟科学型计算器");
    h.answer(msg("是否保存文件", Buttons::YesNoCancel, Icon::Question).noTitle(), Answer::Yes);
    h.afterStart([&](Harness&) {
        // look at the box while it is up, then let the script answer it
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    for (QAbstractButton* btn : b->buttons())
                        buttonTexts << btn->text();
        });
        got = messageBox("是否保存文件", 3 | 32);
    });
    h.run("Host");
    EXPECT_EQ(got, Answer::Yes);
    EXPECT_TRUE(h.failures().isEmpty()) << h.failures().join("\n").toStdString();
    const QString all = buttonTexts.join(' ');
    EXPECT_TRUE(all.contains(QStringLiteral("是")) && all.contains(QStringLiteral("否"))
        && all.contains(QStringLiteral("取消")))
        << all.toStdString();
}

// With real dialogs the harness types the target path into the dialog. An empty FileExpect is used
// for this match, and the first returned path must be the typed one.
TEST(RealWidgets, FileDialogAnswersWithTheTypedPath)
{
    registerWindowType(windowSpec("Host"), nullptr);
    std::optional<QStringList> got;
    Harness h;
    h.useRealDialogs();
    const QString target = h.tempDir() + "/out.bmp";
    h.fileDialog(FileExpect{}, target);
    h.afterStart([&](Harness& hh) {
        FileDialogRequest r;
        r.kind = DialogKind::Save;
        r.filter = "bmp文件|*.bmp";
        r.folder = hh.tempDir();
        got = services().fileDialog->show(r);
    });
    h.run("Host");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->value(0), target);
}

} // namespace

namespace {

// The real forms of the services under the offscreen platform: they must work or fail softly.
TEST(RealServices, SmokeUnderTheOffscreenPlatform)
{
    test::ensureApplication();
    WindowSpec s = windowSpec("Real",
        {unitSpec("时钟1", unit_types::Timer, 0, 0, 0, 0),
            unitSpec("气球提示框1", unit_types::BalloonTip, 0, 0, 0, 0)});
    MenuSpec tray;
    tray.caption = "托盘";
    tray.hidden = true;
    tray.items = {MenuSpec{.caption = "还原"}};
    s.menus = {tray};
    int ticks = 0;
    registerWindowType(s, [&](Window& w) { w.on("时钟1", Event::Tick, [&] { ++ticks; }); });
    bool started = true;
    int sw = 0, r = 0;
    QString stamp;
    RunOptions o;
    o.afterStart = [&] {
        Window& w = *window("Real");
        setTrayIcon(w, w.icon(), "砚舟记事伴侣");
        removeTrayIcon(w);
        w.unitAs<BalloonUnit>("气球提示框1")->show(100, 100, "hi", 6, true);
        popupMenu(w, "托盘", true);
        // With a missing program, startProgram must return false instead of failing the run.
        started = startProgram("/nonexistent/yz-no-such-program", {}, QDir::tempPath());
        sw = screenWidth();
        r = randomNumber(1, 5);
        stamp = nowText();
        w.unitAs<TimerUnit>("时钟1")->setPeriod(5);
        QTimer::singleShot(300, qApp, [] { exitProgram(0); });
    };
    EXPECT_EQ(runProgram("Real", o), 0);
    EXPECT_FALSE(started);
    EXPECT_GT(sw, 0);
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 5);
    // 19 characters is the length of a "yyyy-MM-dd hh:mm:ss" stamp, the same format dateTimeText
    // gives.
    EXPECT_EQ(stamp.size(), 19);
    // A 5 ms timer must tick at least once in the 300 ms before exit.
    EXPECT_GE(ticks, 1);
}

} // namespace
