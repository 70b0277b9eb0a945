// Input that reaches handlers: list and combo selection, presses on the window itself, held
// keys, and moving a maximised window.

#include "util.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::gui::testutil;

namespace {

// Unit properties that give the list or combo three items, so indexes 0, 1 and 2 read back as a, b
// and c in the selection log.
QVariantMap items3()
{
    return {{"items", QStringList{"a", "b", "c"}}};
}

// Each selection event with the text the handler could read at that moment.
struct SelectionLog {
    // Each entry is "index:text", for example "1:b" after the second row is chosen. The text is
    // read inside the handler, so it shows whether the unit already held the new value when the
    // event ran.
    QStringList seen;
    void bind(Window& w, const QString& unit)
    {
        // The handler captures the Window by reference and the unit name by value, so the Window
        // has to outlive every SelectionChanged it raises. The log itself is only read after the
        // run.
        w.on(unit, Event::SelectionChanged,
            [this, &w, unit](EventArgs& a) { seen << QStringLiteral("%1:%2").arg(a.index).arg(w.unit(unit).text()); });
    }
};

// A button first in the tab order, so the list or combo can be reached by the user's Tab.
WindowSpec selectionWindow(const char* type)
{
    // The button comes first, so a Tab from it lands on unit "u" (at 10,40, 120x100), which items3
    // fills.
    return windowSpec("SelWin", {button("first"), unitSpec("u", type, 10, 40, 120, 100, {}, items3())});
}

// Expected log: the two select(0) calls add one "0:a" between them, Down adds "1:b", End adds
// "2:c" and select(1) adds "1:b". Code writes, removal and clearing add nothing, which gives
// exactly four entries.
TEST(ListSelection, FocusRaisesNothingAndEachUserChangeRaisesOnceAfterTheRowIsSelected)
{
    registerWindowType(selectionWindow(unit_types::ListBox), nullptr);
    SelectionLog log;
    QStringList afterFocus;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("SelWin");
        log.bind(w, "u");
        auto* list = qobject_cast<QListWidget*>(w.unit("u").widget());
        ASSERT_NE(list, nullptr);
        // Tab from the button, then a code focus: the first row becomes current, nothing is selected.
        QApplication::setActiveWindow(w.widget());
        // The button takes focus by code, so the Tab that follows starts from it and moves focus
        // the way a user's Tab would.
        w.unit("first").widget()->setFocus(Qt::OtherFocusReason);
        hh.win("SelWin").key(Qt::Key_Tab);
        EXPECT_TRUE(list->hasFocus());
        w.unit("u").setFocus();
        // This is a snapshot taken before any user selection, so it holds only what focusing
        // raised, and it is expected to be empty.
        afterFocus = log.seen;
        // -1 means no row is selected, even though the first row became current.
        EXPECT_EQ(w.unit("u").selection(), -1);
        auto d = hh.win("SelWin").unit("u");
        d.select(0); // the row that is already current
        d.select(0); // no change: nothing
        d.key(Qt::Key_Down);
        d.key(Qt::Key_End);
        d.select(1);
        w.unit("u").setSelection(0); // code writes raise nothing
        w.unit("u").removeItem(0);
        w.unit("u").clearItems();
    });
    EXPECT_EQ(h.run("SelWin"), 0);
    EXPECT_TRUE(afterFocus.isEmpty()) << afterFocus.join(' ').toStdString();
    EXPECT_EQ(log.seen, (QStringList{"0:a", "1:b", "2:c", "1:b"}));
}

// Expected log: the two Down keys give "0:a" and then "1:b", so the box starts with no item
// chosen. select(0) through the drop-down gives "0:a" again, and the code writes that follow leave
// the log at three entries.
TEST(ComboSelection, FocusRaisesNothingAndEachUserChoiceRaisesOnceAfterItIsSet)
{
    registerWindowType(selectionWindow(unit_types::ComboBox), nullptr);
    SelectionLog log;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("SelWin");
        log.bind(w, "u");
        auto* combo = qobject_cast<QComboBox*>(w.unit("u").widget());
        ASSERT_NE(combo, nullptr);
        // The same focus set-up as the list test: make the window active, put focus on the button,
        // then press Tab.
        QApplication::setActiveWindow(w.widget());
        w.unit("first").widget()->setFocus(Qt::OtherFocusReason);
        hh.win("SelWin").key(Qt::Key_Tab);
        EXPECT_TRUE(combo->hasFocus());
        auto d = hh.win("SelWin").unit("u");
        d.key(Qt::Key_Down); // closed box: the arrow keys choose
        d.key(Qt::Key_Down);
        d.select(0); // through the drop-down list
        w.unit("u").setSelection(2); // code writes raise nothing
        w.unit("u").setText("b");
        w.unit("u").addItem("d");
        w.unit("u").removeItem(0);
    });
    EXPECT_EQ(h.run("SelWin"), 0);
    EXPECT_EQ(log.seen, (QStringList{"0:a", "1:b", "0:a"}));
}

// ------------------------------------------------------------------ window presses

TEST(WindowPress, LeftPressOnTheWindowSurfaceRaisesTheWindowEventOnce)
{
    registerWindowType(windowSpec("PressWin",
                           {unitSpec("lab", unit_types::Label, 10, 10, 80, 20, "label"),
                               unitSpec("pic", unit_types::PictureBox, 100, 10, 40, 40), button("btn", 80),
                               unitSpec("ed", unit_types::EditBox, 10, 120, 80, 24)}),
        nullptr);
    // windowPresses is how many window-level LeftPressed events one left press at `at` should
    // raise: 1 on the surface, the label and the picture box, and 0 on the button and the edit
    // box.
    struct Row {
        const char* where;
        QPoint at;
        int windowPresses;
    };
    const Row rows[] = {
        {"empty client area", {250, 150}, 1},
        {"label", {20, 15}, 1},
        {"picture box", {110, 20}, 1},
        {"button", {20, 90}, 0},
        {"edit box", {20, 130}, 0},
    };
    // The handler adds to the entry named by `current` when it fires, so each press is counted
    // against the row being probed.
    std::map<std::string, int> presses;
    int labelPresses = 0, rightPresses = 0;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("PressWin");
        std::string current;
        w.on(Event::LeftPressed, [&] { ++presses[current]; });
        w.on("lab", Event::LeftPressed, [&] { ++labelPresses; });
        for (const Row& r : rows) {
            current = r.where;
            // Set to 0 first, so a row that raises nothing still has an entry to compare.
            presses[current] = 0;
            hh.win("PressWin").pressLeft(r.at);
        }
        // A right click on the empty surface is counted under its own key, and the window's
        // LeftPressed must not fire for it.
        current = "right button";
        QTest::mouseClick(w.client(), Qt::RightButton, Qt::NoModifier, QPoint(250, 150));
        rightPresses = presses[current];
    });
    EXPECT_EQ(h.run("PressWin"), 0);
    for (const Row& r : rows) {
        EXPECT_EQ(presses[r.where], r.windowPresses) << r.where;
    }
    EXPECT_EQ(labelPresses, 1); // the unit still gets its own
    EXPECT_EQ(rightPresses, 0);
}

TEST(WindowPress, HandlerMayCloseTheWindow)
{
    registerWindowType(windowSpec("Host"), nullptr);
    // The handler destroys its own window from inside that window's event.
    registerWindowType(windowSpec("Pressed"), [](Window& w) { w.on(Event::LeftPressed, [&w] { destroyWindow(w); }); });
    bool closed = false;
    Harness h;
    h.onWindow("Pressed", [&](Win& w) {
        w.pressLeft({100, 100});
        // !w tests the Win handle after the press, and it is true once the window has been
        // destroyed inside its own handler.
        closed = !w;
    });
    h.afterStart([](Harness&) { loadWindow("Pressed", true); });
    EXPECT_EQ(h.run("Host"), 0);
    EXPECT_TRUE(closed);
}

// ------------------------------------------------------------------ held keys

TEST(KeyPreview, RepeatedPressesOfAHeldKeyAreMarked)
{
    registerWindowType(windowSpec("KeyWin", {unitSpec("ed", unit_types::EditBox, 10, 10, 120, 24)}), nullptr);
    QList<bool> repeats;
    QList<int> codes;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("KeyWin");
        w.on(Event::KeyDown, [&](EventArgs& a) {
            repeats << a.repeat;
            codes << a.code;
        });
        // Focus is on the edit box, so the keys go to a unit, and the window's KeyDown handler
        // still sees each of them.
        w.unit("ed").setFocus();
        // Holding the key with 3 gives four KeyDown events: one unmarked and three marked as
        // repeats. The separate key() afterwards is a fresh press, so repeat is false again.
        hh.win("KeyWin").holdKey(Qt::Key_Return, 3);
        hh.win("KeyWin").key(Qt::Key_Return);
    });
    EXPECT_EQ(h.run("KeyWin"), 0);
    EXPECT_EQ(repeats, (QList<bool>{false, true, true, true, false}));
    // Return is reported as code 13, whether or not the press is a repeat.
    EXPECT_EQ(codes, (QList<int>{13, 13, 13, 13, 13}));
}

// ------------------------------------------------------------------ maximised windows

TEST(WindowPlacement, MovingAMaximisedWindowKeepsItMaximisedAndSetsWhereItRestoresTo)
{
    registerWindowType(windowSpec("MaxWin", {}, 300, 200), nullptr);
    Placement during = Placement::Normal, after = Placement::Normal;
    QRect restored;
    int placementEvents = 0;
    Harness h;
    h.afterStart([&](Harness& hh) {
        Window& w = *window("MaxWin");
        // The window is maximised and events are allowed to settle before the handler is attached,
        // so the count covers only what the moves cause.
        w.setPlacement(Placement::Maximized);
        QApplication::processEvents();
        ASSERT_EQ(w.placement(), Placement::Maximized);
        w.on(Event::PlacementChanged, [&] { ++placementEvents; });
        const QRect maxFrame(w.left(), w.top(), w.width(), w.height());
        // A move while maximised records 40,30 400x250 as where the window restores to. It leaves
        // the maximised frame and PlacementChanged untouched.
        w.move(40, 30, 400, 250);
        QApplication::processEvents();
        during = w.placement();
        EXPECT_EQ(QRect(w.left(), w.top(), w.width(), w.height()), maxFrame);
        EXPECT_EQ(placementEvents, 0);
        // Only top changes here, so the restore rectangle becomes 40,50 400x250, which is the
        // value the final check expects.
        w.move(std::nullopt, 50); // omitted values keep the ones just written
        hh.win("MaxWin").restore();
        QApplication::processEvents();
        after = w.placement();
        restored = QRect(w.left(), w.top(), w.width(), w.height());
    });
    EXPECT_EQ(h.run("MaxWin"), 0);
    EXPECT_EQ(during, Placement::Maximized);
    EXPECT_EQ(after, Placement::Normal);
    EXPECT_EQ(restored, QRect(40, 50, 400, 250));
}

// The control case: without maximising, the same move changes the frame at once.
TEST(WindowPlacement, MovingANormalWindowStillMovesIt)
{
    registerWindowType(windowSpec("NormWin", {}, 300, 200), nullptr);
    QRect frame;
    Harness h;
    h.afterStart([&](Harness&) {
        Window& w = *window("NormWin");
        w.move(40, 30, 400, 250);
        QApplication::processEvents();
        frame = QRect(w.left(), w.top(), w.width(), w.height());
        EXPECT_EQ(w.placement(), Placement::Normal);
    });
    EXPECT_EQ(h.run("NormWin"), 0);
    EXPECT_EQ(frame, QRect(40, 30, 400, 250));
}

} // namespace
