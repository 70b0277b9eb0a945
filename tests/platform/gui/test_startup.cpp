// A start-up road like the notebook's: a hidden, disabled start window whose created handler
// runs a modal login (with a modal splash opened from its shown handler), then shows itself,
// minimises to the tray and comes back through the tray menu.

#include "util.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::gui::testutil;

namespace {

// Holds the state shared by the window handlers and the tests. check sets loggedIn, the harness
// exit routine counts cleanups, the tray handlers append to log, and the login's Created handler
// samples mainBuiltAtLogin. contentLater must be set before registerTypes copies it into the main
// spec.
struct MiniNotebook {
    int loggedIn = 0;
    int cleanups = 0;
    QStringList log;
    bool contentLater = false; // the main window's units and menus made behind the login
    // This starts true, so the false expected when content is made late can only come from the
    // login handler's sample.
    bool mainBuiltAtLogin = true;

    // Control runs like this: MainWindow Created opens the login, the login's Shown opens the
    // splash, and the splash timer closes the splash. Then check closes the login, and
    // MainWindow's Created handler resumes and reads loggedIn.
    void registerTypes()
    {
        WindowSpec main =
            windowSpec("MainWindow", {unitSpec("气球提示框1", unit_types::BalloonTip, 0, 0, 0, 0)}, 500, 400);
        main.hidden = true;
        main.disabled = true;
        MenuSpec tray{"托盘", {}, false, true, false, false, {}, {}};
        for (const char* item : {"取消", "还原", "退出"})
            tray.items.push_back({item, {}, false, false, false, false, {}, {}});
        main.menus = {tray};
        main.buildContentLater = contentLater;
        registerWindowType(main, [this](Window& w) {
            w.on(Event::Created, [this, &w] {
                loadWindow("LoginWindow", true);
                // A closed or failed login hides the window and exits with 0 from inside Created.
                // The StartUp test shows the loop is never entered then.
                if (loggedIn != 1) {
                    w.setVisible(false);
                    exitProgram(0);
                    return;
                }
                w.setVisible(true);
                w.setEnabled(true);
                // On the test screen this move gives 0, 0, 1024, 768, the frame the test expects
                // after restoring.
                w.move(0, 0, screenWidth(), screenHeight());
            });
            w.on(Event::Shown, [&w] { w.setPlacement(Placement::Maximized); });
            w.on(Event::PlacementChanged, [this, &w] {
                // Only a minimise of a visible window goes to the tray. The visibility guard stops
                // a later placement change, after hiding, from adding a second tray icon, balloon
                // or log line.
                if (w.placement() != Placement::Minimized || !w.visible())
                    return;
                w.setVisible(false);
                setTrayIcon(w, w.icon(), "砚舟记事伴侣");
                w.unitAs<BalloonUnit>("气球提示框1")
                    ->show(screenWidth() - 65, screenHeight() - 20, "hi,我在这块儿！", 6, true);
                log << "to tray";
            });
            // Only tray code 1 opens the hidden tray menu. The test sends 1 and then picks 还原.
            w.on(Event::TrayEvent, [&w](EventArgs& a) {
                if (a.code == 1)
                    popupMenu(w, "托盘", true);
            });
            // Menu items are bound by "menu/item" paths.
            w.on("托盘/还原", Event::Clicked, [this, &w] {
                w.setVisible(true);
                w.setPlacement(Placement::Normal);
                removeTrayIcon(w);
                log << "restored";
            });
            w.on("托盘/退出", Event::Clicked, [&w] {
                removeTrayIcon(w);
                destroyWindow(w);
            });
        });

        registerWindowType(windowSpec("LoginWindow",
                               {unitSpec("编辑框1", unit_types::EditBox, 10, 10, 100, 24),
                                   unitSpec("编辑框2", unit_types::EditBox, 10, 40, 100, 24, {}, {{"password", true}}),
                                   button("登录", 70)}),
            [this](Window& w) {
                // When content is made at once this samples true; when it is made behind the login
                // it samples false.
                w.on(Event::Created, [this, &w] {
                    mainBuiltAtLogin = window("MainWindow")->contentBuilt();
                    window("MainWindow")->setCaption("砚舟密码箱 v1");
                    (void)w;
                });
                w.on(Event::Shown, [] { loadWindow("SplashWindow", true); });
                // Key code 13, Return, submits the same as the button.
                w.on(Event::KeyDown, [this, &w](EventArgs& a) {
                    if (a.code == 13)
                        check(w);
                });
                w.on("登录", Event::Clicked, [this, &w] { check(w); });
                // Destroying the login without a successful check ends the program.
                w.on(Event::WillBeDestroyed, [this] {
                    if (loggedIn != 1)
                        exitProgram(0);
                });
            });

        registerWindowType(
            windowSpec("SplashWindow", {unitSpec("时钟1", unit_types::Timer, 0, 0, 0, 0, {}, {{"period", 5000}})}),
            [](Window& w) { w.on("时钟1", Event::Tick, [&w] { destroyWindow(w); }); });
    }

    void check(Window& w)
    {
        // A wrong password shows flags 16, Ok with Stop, which matches the test's scripted answer.
        if (w.unit("编辑框1").text() == "admin" && w.unit("编辑框2").text() == "pw") {
            loggedIn = 1;
            destroyWindow(w);
        } else {
            messageBox("密码错误", 16);
        }
    }
};

// Whether the main window's content was there, waited for while the login window is up.
bool contentBuiltWhileLoginUp()
{
    QElapsedTimer t;
    t.start();
    // Pumps events for up to 5 s so that late-made content can arrive while the modal login is
    // still open.
    while (!window("MainWindow")->contentBuilt() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window("MainWindow")->contentBuilt();
}

class StartUpRoad : public ::testing::TestWithParam<bool> { };

// With the main window's content made late, the road is the same: the tray menu and the
// balloon, bound and looked up by name, work as when made at once.
TEST_P(StartUpRoad, LoginSplashTrayAndExit)
{
    MiniNotebook nb;
    nb.contentLater = GetParam();
    nb.registerTypes();
    Harness h;
    h.exitRoutine([&] { ++nb.cleanups; });
    // Advancing exactly the splash's 5000 ms period fires its tick and closes it.
    h.onWindow("SplashWindow", [&h](Win&) { h.advance(5000); });
    bool builtWhileLoginUp = false;
    h.onWindow("LoginWindow", [&builtWhileLoginUp](Win& w) {
        builtWhileLoginUp = contentBuiltWhileLoginUp();
        // The first try with "bad" brings the error box. Three backspaces then erase "bad", and
        // Return submits "pw", which succeeds.
        w.unit("编辑框1").type("admin");
        w.unit("编辑框2").type("bad");
        w.unit("登录").click();
        w.unit("编辑框2").type("\b\b\bpw");
        w.unit("编辑框2").key(Qt::Key_Return);
    });
    h.answer(msg("密码错误", Buttons::Ok, Icon::Stop).noTitle(), Answer::Ok);
    QString caption;
    bool visibleAfterLogin = false, hiddenInTray = false, trayShown = false, trayGone = false;
    QRect restoredFrame;
    Placement afterStart = Placement::Normal, afterRestore = Placement::Maximized;
    h.afterStart([&](Harness& hh) {
        Window& m = *window("MainWindow");
        caption = m.caption();
        visibleAfterLogin = m.visible() && m.enabled();
        afterStart = m.placement();
        hh.win("MainWindow").minimize();
        hiddenInTray = !m.visible();
        trayShown = hh.trayService().shown(m);
        hh.tray(1);
        hh.choosePopup("还原");
        afterRestore = m.placement();
        restoredFrame = QRect(m.left(), m.top(), m.width(), m.height());
        trayGone = !hh.trayService().shown(m);
        hh.win("MainWindow").close();
    });
    EXPECT_EQ(h.run("MainWindow"), 0);
    // Made late, the content waits for the login window, then comes while it is still up.
    EXPECT_EQ(nb.mainBuiltAtLogin, !GetParam());
    EXPECT_TRUE(builtWhileLoginUp);
    EXPECT_EQ(nb.loggedIn, 1);
    EXPECT_EQ(caption, "砚舟密码箱 v1");
    EXPECT_TRUE(visibleAfterLogin);
    EXPECT_EQ(afterStart, Placement::Maximized);
    EXPECT_EQ(restoredFrame, QRect(0, 0, 1024, 768)); // the full-screen move made while maximised
    EXPECT_TRUE(hiddenInTray);
    EXPECT_TRUE(trayShown);
    EXPECT_EQ(afterRestore, Placement::Normal);
    EXPECT_TRUE(trayGone);
    EXPECT_EQ(nb.log, (QStringList{"to tray", "restored"}));
    ASSERT_EQ(h.balloons().shown.size(), 1u);
    EXPECT_EQ(h.balloons().shown[0].request.x, 1024 - 65);
    // The exit routine must run exactly once.
    EXPECT_EQ(nb.cleanups, 1);
    EXPECT_TRUE(h.notes().isEmpty());
}

// The parameter selects whether MainWindow's content is made behind the login (true) or at once
// (false).
INSTANTIATE_TEST_SUITE_P(MainWindowContent, StartUpRoad, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "MadeBehindTheLogin" : "MadeAtOnce"; });

// Closing the login leaves loggedIn at 0, so MainWindow's Created handler exits before the loop.
// afterStart never runs, yet the exit routine still runs once.
TEST(StartUp, ClosingTheLoginEndsTheProgramBeforeTheLoop)
{
    MiniNotebook nb;
    nb.registerTypes();
    Harness h;
    h.exitRoutine([&] { ++nb.cleanups; });
    h.onWindow("SplashWindow", [&h](Win&) { h.advance(5000); });
    h.onWindow("LoginWindow", [](Win& w) { w.close(); });
    bool loopEntered = false;
    h.afterStart([&](Harness&) { loopEntered = true; });
    EXPECT_EQ(h.run("MainWindow"), 0);
    EXPECT_FALSE(loopEntered);
    EXPECT_EQ(nb.loggedIn, 0);
    EXPECT_EQ(nb.cleanups, 1);
}

} // namespace
