// Loading and destroying windows, nested modal loops, the exit and whole program runs.

#include "util.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::gui::testutil;

namespace {

// A small program: Main opens A modally on its button, A opens B modally on its button.
struct NestedProgram {
    // An ordered trace of handler steps across the nested windows. The tests compare it whole or
    // by a prefix.
    QStringList log;
    // Incremented by the harness's exit routine, and each test expects exactly one run.
    int exitRuns = 0;
    // The WillBeDestroyed count per window type. A value of 1 for each means no window was torn
    // down twice.
    std::map<QString, int> destroyed;

    // exitFromB selects what B's close button does: end the whole program, or destroy only B.
    void registerTypes(bool exitFromB)
    {
        registerWindowType(windowSpec("Main", {button("打开")}), [this](Window& w) {
            w.on(Event::WillBeDestroyed, [this] { ++destroyed["Main"]; });
            w.on("打开", Event::Clicked, [this] {
                log << "main: load A";
                // A modal load blocks here until A is gone, so the next line records whether an
                // exit was pending when control came back.
                loadWindow("A", true);
                log << QStringLiteral("main: back, exiting=%1").arg(exiting());
            });
        });
        registerWindowType(windowSpec("A", {button("打开B"), button("关闭", 40)}), [this](Window& w) {
            w.on(Event::Created, [this] { log << "A: created"; });
            w.on(Event::Shown, [this] { log << "A: shown"; });
            w.on(Event::WillBeDestroyed, [this] {
                ++destroyed["A"];
                log << "A: destroyed";
            });
            w.on("打开B", Event::Clicked, [this] {
                log << "A: load B";
                loadWindow("B", true);
                log << "A: back from B";
            });
            // A's close button destroys A, and that ends the modal load still waiting in Main's
            // handler.
            w.on("关闭", Event::Clicked, [&w] { destroyWindow(w); });
        });
        registerWindowType(windowSpec("B", {button("关闭")}), [this, exitFromB](Window& w) {
            w.on(Event::WillBeDestroyed, [this] {
                ++destroyed["B"];
                log << "B: destroyed";
            });
            w.on("关闭", Event::Clicked, [this, &w, exitFromB] {
                if (exitFromB) {
                    log << "B: exit";
                    // The expected trace shows exitProgram returning to its caller, so B's handler
                    // runs on to its end.
                    exitProgram(0);
                    log << "B: exit returned";
                } else {
                    destroyWindow(w);
                    // alive() is read on the window just destroyed, still inside its own handler,
                    // and the expected trace shows 0.
                    log << QStringLiteral("B: after destroy, alive=%1").arg(w.alive());
                }
            });
        });
    }
};

// Destroying B unwinds only B's modal loop. A's handler logs "A: back from B" before A closes, and
// Main's load returns with no exit pending.
TEST(Loads, ModalInsideModalReturnsIntoTheCallersHandler)
{
    NestedProgram p;
    p.registerTypes(false);
    Harness h;
    // The exit routine still runs once, even though no handler here calls exitProgram.
    h.exitRoutine([&] { ++p.exitRuns; });
    // The click on 打开B returns only after B's own callback has closed B, and then A closes itself.
    h.onWindow("A", [](Win& a) {
        a.unit("打开B").click();
        a.unit("关闭").click();
    });
    h.onWindow("B", [](Win& b) { b.unit("关闭").click(); });
    h.afterStart([](Harness& hh) { hh.win("Main").unit("打开").click(); });
    EXPECT_EQ(h.run("Main"), 0);
    EXPECT_EQ(p.log,
        (QStringList{"main: load A", "A: created", "A: shown", "A: load B", "B: destroyed", "B: after destroy, alive=0",
            "A: back from B", "A: destroyed", "main: back, exiting=0"}));
    EXPECT_EQ(p.exitRuns, 1);
    EXPECT_EQ(p.destroyed["A"], 1);
    EXPECT_EQ(p.destroyed["B"], 1);
    EXPECT_EQ(p.destroyed["Main"], 1);
}

TEST(Loads, ExitFromTwoNestedModalWindowsUnwindsAndCleansUpOnce)
{
    NestedProgram p;
    p.registerTypes(true);
    Harness h;
    h.exitRoutine([&] { ++p.exitRuns; });
    h.onWindow("A", [](Win& a) { a.unit("打开B").click(); });
    h.onWindow("B", [](Win& b) { b.unit("关闭").click(); });
    h.afterStart([](Harness& hh) { hh.win("Main").unit("打开").click(); });
    EXPECT_EQ(h.run("Main"), 0);
    EXPECT_EQ(p.exitRuns, 1);
    EXPECT_EQ(p.destroyed["A"], 1);
    EXPECT_EQ(p.destroyed["B"], 1);
    EXPECT_EQ(p.destroyed["Main"], 1);
    // the exit is deferred: handlers run to their end, loops unwind, then the windows go
    EXPECT_EQ(p.log.mid(0, 7),
        (QStringList{
            "main: load A", "A: created", "A: shown", "A: load B", "B: exit", "B: exit returned", "A: back from B"}));
    // Main's handler still gets control back, and it sees the exit pending.
    EXPECT_TRUE(p.log.contains("main: back, exiting=1"));
    EXPECT_TRUE(h.failures().isEmpty()) << h.failures().join("\n").toStdString();
}

// Each round registers the same type names again and runs a whole program. After each run
// Runtime::active() is false, which lets the second start succeed.
TEST(Loads, AProgramRunsTwiceInOneProcess)
{
    for (int round = 0; round < 2; ++round) {
        NestedProgram p;
        p.registerTypes(true);
        Harness h;
        h.exitRoutine([&] { ++p.exitRuns; });
        h.onWindow("A", [](Win& a) { a.unit("打开B").click(); });
        h.onWindow("B", [](Win& b) { b.unit("关闭").click(); });
        h.afterStart([](Harness& hh) { hh.win("Main").unit("打开").click(); });
        EXPECT_EQ(h.run("Main"), 0) << round;
        EXPECT_EQ(p.exitRuns, 1) << round;
        EXPECT_FALSE(Runtime::active());
    }
}

// Tool is non-modal. Closing Start marks the program as exiting at once, and Tool is destroyed as
// the program ends.
TEST(Loads, ClosingTheStartWindowEndsTheProgramAndClosesTheOthers)
{
    int toolDestroyed = 0, exitRuns = 0;
    bool toolOpenBefore = false;
    registerWindowType(windowSpec("Start", {button("工具")}),
        [](Window& w) { w.on("工具", Event::Clicked, [] { loadWindow("Tool", false); }); });
    registerWindowType(windowSpec("Tool"), [&](Window& w) { w.on(Event::WillBeDestroyed, [&] { ++toolDestroyed; }); });
    Harness h;
    h.exitRoutine([&] { ++exitRuns; });
    h.afterStart([&](Harness& hh) {
        hh.win("Start").unit("工具").click();
        toolOpenBefore = window("Tool") != nullptr;
        hh.win("Start").close();
        EXPECT_TRUE(exiting());
    });
    EXPECT_EQ(h.run("Start"), 0);
    EXPECT_TRUE(toolOpenBefore);
    EXPECT_EQ(toolDestroyed, 1);
    EXPECT_EQ(exitRuns, 1);
    EXPECT_TRUE(h.notes().isEmpty()); // the program ended by itself
}

// A second non-modal load returns the same Window and does not run Created again.
TEST(Loads, NonModalLoadOfAnOpenWindowBringsItForward)
{
    int created = 0;
    registerWindowType(windowSpec("Single"), [&](Window& w) { w.on(Event::Created, [&] { ++created; }); });
    registerWindowType(windowSpec("Host"), nullptr);
    Window* first = nullptr;
    Window* second = nullptr;
    Harness h;
    h.afterStart([&](Harness&) {
        first = loadWindow("Single", false);
        second = loadWindow("Single", false);
    });
    h.run("Host");
    EXPECT_EQ(created, 1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}

// Created runs while the window is still invisible and Shown runs once it is visible. For the
// modal load both come before the harness callback, and loadWindow returns only after that
// callback has closed the window.
TEST(Loads, CreatedRunsInsideTheLoadAndShownRightAfterTheShow)
{
    QStringList log;
    registerWindowType(windowSpec("Host"), nullptr);
    registerWindowType(windowSpec("Child"), [&](Window& w) {
        w.on(Event::Created, [&] { log << QStringLiteral("created visible=%1").arg(w.visible()); });
        w.on(Event::Shown, [&] { log << QStringLiteral("shown visible=%1").arg(w.visible()); });
    });
    Harness h;
    h.onWindow("Child", [&](Win& w) {
        log << "in modal";
        w.close();
    });
    h.afterStart([&](Harness&) {
        log << "load non-modal";
        loadWindow("Child", false);
        log << "returned";
        // The non-modal Child is destroyed before the modal load, so that load creates a fresh
        // window instead of bringing the old one forward.
        destroyWindow(*window("Child"));
        log << "load modal";
        loadWindow("Child", true);
        log << "returned";
    });
    h.run("Host");
    EXPECT_EQ(log,
        (QStringList{"load non-modal", "created visible=0", "shown visible=1", "returned", "load modal",
            "created visible=0", "shown visible=1", "in modal", "returned"}));
}

// destroyWindow inside Created ends the modal load before the window is shown, so Shown never
// fires and the harness records no failure.
TEST(Loads, AModalWindowFinishedInItsCreatedHandlerIsNeverShown)
{
    int shown = 0;
    registerWindowType(windowSpec("Host"), nullptr);
    registerWindowType(windowSpec("Quick"), [&](Window& w) {
        w.on(Event::Created, [&w] { destroyWindow(w); });
        w.on(Event::Shown, [&] { ++shown; });
    });
    Harness h;
    h.afterStart([](Harness&) { loadWindow("Quick", true); });
    h.run("Host");
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(h.failures().isEmpty());
}

// Main is hidden and disabled. Its Created opens Login modally, and Login's Created exits. The run
// then ends without calling afterStart, with the exit routine run once and Main destroyed once.
TEST(Loads, ExitDuringStartUpNeverEntersTheLoop)
{
    int exitRuns = 0, destroyed = 0;
    bool afterStartRan = false;
    registerWindowType(windowSpec("Login"), [](Window& w) { w.on(Event::Created, [] { exitProgram(0); }); });
    WindowSpec main = windowSpec("Main");
    main.hidden = true;
    main.disabled = true;
    registerWindowType(main, [&](Window& w) {
        w.on(Event::Created, [] { loadWindow("Login", true); });
        w.on(Event::WillBeDestroyed, [&] { ++destroyed; });
    });
    Harness h;
    h.exitRoutine([&] { ++exitRuns; });
    h.afterStart([&](Harness&) { afterStartRan = true; });
    EXPECT_EQ(h.run("Main"), 0);
    EXPECT_FALSE(afterStartRan);
    EXPECT_EQ(exitRuns, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(Loads, HiddenDisabledStartWindowShowsWhenItsCodeSaysSo)
{
    WindowSpec main = windowSpec("Main", {button("b")});
    main.hidden = true;
    main.disabled = true;
    QStringList log;
    registerWindowType(main, [&](Window& w) {
        w.on(Event::Shown, [&] {
            log << "shown";
            w.setPlacement(Placement::Maximized);
        });
        w.on(Event::Created, [&] {
            log << QStringLiteral("created visible=%1 enabled=%2").arg(w.visible()).arg(w.enabled());
            // Shown fires during this call, so "shown" is logged and the maximise happens before
            // the Normal placement set below.
            w.setVisible(true);
            w.setEnabled(true);
            w.setPlacement(Placement::Normal); // runs after the shown handler's maximise
        });
    });
    // It starts as Maximized, so passing the check proves afterStart actually read Normal.
    Placement end = Placement::Maximized;
    Harness h;
    h.afterStart([&](Harness&) { end = window("Main")->placement(); });
    h.run("Main");
    EXPECT_EQ(log, (QStringList{"created visible=0 enabled=0", "shown"}));
    EXPECT_EQ(end, Placement::Normal);
}

// The client size is the spec's 400x300, while width() and height() are the outer frame. move
// takes an outer width, so the outer width plus 50 makes the client 450 wide.
TEST(Loads, WindowEventsFireForAnyCauseAndSizesAreOuter)
{
    int sizeEvents = 0, placeEvents = 0;
    registerWindowType(windowSpec("Sized", {}, 400, 300), [&](Window& w) {
        w.on(Event::SizeChanged, [&] { ++sizeEvents; });
        w.on(Event::PlacementChanged, [&] { ++placeEvents; });
    });
    int cw = 0, ch = 0, ow = 0, oh = 0, cw2 = 0;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("Sized");
        cw = w.clientWidth();
        ch = w.clientHeight();
        ow = w.width();
        oh = w.height();
        // The counters are reset so events from loading and showing are not counted.
        sizeEvents = placeEvents = 0;
        w.move(20, std::nullopt, w.width() + 50); // code moves raise window events
        cw2 = w.clientWidth();
        hh.win("Sized").minimize();
    });
    h.run("Sized");
    EXPECT_EQ(cw, 400);
    EXPECT_EQ(ch, 300);
    EXPECT_GE(ow, cw);
    EXPECT_GE(oh, ch);
    EXPECT_EQ(cw2, 450);
    EXPECT_EQ(sizeEvents, 1);
    EXPECT_GE(placeEvents, 2); // the move and the minimise
}

TEST(Loads, CenteredWindowsSitInTheMiddleOfTheScreen)
{
    WindowSpec s = windowSpec("Mid", {}, 200, 100);
    s.centered = true;
    s.borderless = true;
    registerWindowType(s, nullptr);
    QPoint at;
    Harness h;
    h.afterStart([&](Harness&) { at = QPoint(window("Mid")->left(), window("Mid")->top()); });
    h.run("Mid");
    // The expectation takes the screen as 1024x768: (1024-200)/2 is 412 and (768-100)/2 is 334.
    EXPECT_EQ(at, QPoint((1024 - 200) / 2, (768 - 100) / 2));
}

// type("ab") reports the key codes 'A' and 'B'. The handler vetoes 'B', so only "a" reaches the
// edit box, and Return is reported as 13.
TEST(Loads, KeyPreviewSeesKeysBeforeTheUnitAndMaySwallowThem)
{
    registerWindowType(windowSpec("Keys", {unitSpec("e", unit_types::EditBox, 10, 10, 100, 24)}), nullptr);
    std::vector<int> codes;
    QString text;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("Keys");
        w.on(Event::KeyDown, [&](EventArgs& a) {
            codes.push_back(a.code);
            if (a.code == 'B')
                a.veto = true;
        });
        hh.win("Keys").unit("e").type("ab");
        hh.win("Keys").unit("e").key(Qt::Key_Return);
        text = w.unit("e").text();
    });
    h.run("Keys");
    EXPECT_EQ(codes, (std::vector<int>{'A', 'B', 13}));
    EXPECT_EQ(text, "a");
}

TEST(Loads, CallerWindowGetsFocusBackWhenAModalChildCloses)
{
    int focus = 0;
    registerWindowType(windowSpec("Calc", {button("配置")}), [&](Window& w) {
        w.on(Event::GotFocus, [&] { ++focus; });
        w.on("配置", Event::Clicked, [] { loadWindow("Config", true); });
    });
    registerWindowType(windowSpec("Config"), nullptr);
    int before = -1;
    Harness h;
    h.onWindow("Config", [](Win& w) { w.close(); });
    h.afterStart([&](Harness& hh) {
        // Activating the window and processing events lets its first focus events land before
        // `before` is taken. Closing Config must then raise GotFocus again.
        window("Calc")->activate();
        QCoreApplication::processEvents();
        before = focus;
        hh.win("Calc").unit("配置").click();
        QCoreApplication::processEvents();
    });
    h.run("Calc");
    EXPECT_GT(focus, before);
}

// The first close is vetoed and the window stays open. With the veto cleared, the second close
// destroys it exactly once.
TEST(Loads, CloseBoxMayBeVetoed)
{
    int destroyed = 0;
    bool veto = true;
    registerWindowType(windowSpec("Guarded"), [&](Window& w) {
        w.on(Event::MayClose, [&](EventArgs& a) { a.veto = veto; });
        w.on(Event::WillBeDestroyed, [&] { ++destroyed; });
    });
    bool aliveAfterVeto = false;
    Harness h;
    h.afterStart([&](Harness& hh) {
        hh.win("Guarded").close();
        aliveAfterVeto = window("Guarded") != nullptr;
        veto = false;
        hh.win("Guarded").close();
    });
    h.run("Guarded");
    EXPECT_TRUE(aliveAfterVeto);
    EXPECT_EQ(destroyed, 1);
}

} // namespace

namespace {

TEST(Loads, ClosedWindowsAreFreedOnceNothingCanHoldThem)
{
    // This test runs without the Harness, using runProgram with RunOptions, so the application is
    // created here first.
    test::ensureApplication();
    registerWindowType(windowSpec("Host", {button("b")}), [](Window& w) {
        w.on("b", Event::Clicked, [] {
            for (int i = 0; i < 3; ++i)
                destroyWindow(*loadWindow("Tool", false));
        });
    });
    registerWindowType(windowSpec("Tool"), nullptr);
    // later starts at 99, so a timer that never fired fails the check.
    std::size_t inHandler = 0, later = 99;
    RunOptions o;
    o.afterStart = [&] {
        Window& host = *window("Host");
        host.on("b", Event::Clicked, [&] {
            for (int i = 0; i < 3; ++i)
                destroyWindow(*loadWindow("Tool", false));
            // This is read before the click handler returns, while the destroyed Tools are still
            // counted; the expected value is 4.
            inHandler = Runtime::current().heldWindows();
        });
        // Emitting the button's clicked signal directly runs the Clicked handlers without any
        // mouse input.
        emit static_cast<QAbstractButton*>(host.unit("b").widget())->clicked();
        // The timer gives the event loop a turn after the handler has returned, and it then reads
        // the count and ends the run.
        QTimer::singleShot(50, qApp, [&] {
            later = Runtime::current().heldWindows();
            exitProgram(0);
        });
    };
    EXPECT_EQ(runProgram("Host", o), 0);
    EXPECT_EQ(inHandler, 4u); // still held while the handler runs
    // Once control is back in the loop, the three destroyed Tools no longer count.
    EXPECT_EQ(later, 1u); // only the start-up window is left
}

} // namespace
