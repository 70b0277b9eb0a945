// The player's list commands driven through PlayerWindow: adding through the dialog, removing,
// moving and clearing entries, the two pop-up menus, and the invalid-entry filter with its
// cancel button, on the fake media engine.
#include "player_fixture.h"

#include "commands.h"
#include "globals.h"
#include "playlist.h"

#include "../../platform/media/wavfile.h"

#include <QTimer>
#include <vector>

namespace {

using namespace playertest;
using namespace yz::notebook;
using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::DialogKind;
using yz::gui::Icon;
using yz::gui::test::FileExpect;
using yz::gui::test::msg;

// Text of the Yes/No question the filter asks before it starts. expectFilterMessages ties its
// queued answer to this exact wording, so a change to the question in the program must be made
// here too.
const QString kFilterQuestion = QStringLiteral(
    "敬告！不推荐。在处理时将会占满CPU资源，如果您是多核高性能CPU，可以试试，是否继续？（软件会自动跳过错误的文件）");
// The Yes/No warning that each click on 按钮7 raises before the 文件 menu pops up.
const QString kFileWarning = QStringLiteral("这里的文件操作是：直接操作实际文件而非列表中的文件，请慎用！");

// The entries' file names, markers and all.
QStringList names()
{
    // Keeps only what follows the last '/', so "/x/media/a" gives "a". A marker appended to an
    // entry stays on the result. A text with no '/' comes back whole, because lastIndexOf returns
    // -1 and -1 + 1 is 0.
    QStringList out;
    for (const QString& e : entries())
        out << e.mid(e.lastIndexOf('/') + 1);
    return out;
}

// Counts the fake engine's recorded calls that begin with "open ", one for each attempt to open a
// file. The filter tests use it to check that each entry on disk is tried once, and the cancel
// test uses it to catch the run partway through.
int opens(PlayerRun& r)
{
    int n = 0;
    for (const QString& c : r.engine().calls)
        if (c.startsWith(QStringLiteral("open ")))
            ++n;
    return n;
}

// Appends in the order given, each name passed through r.medium, so names() later reports them as
// written, for example "a b c".
void fill(PlayerRun& r, const QStringList& files)
{
    for (const QString& f : files)
        appendPlayListEntry(r.medium(f));
}

// One row of the remove, up and down table: how many entries to make, which to select, which
// button to click, and the names and selection expected afterwards.
struct EditCase {
    const char* what;
    // Entry i is named 'a' + i, so a count of 3 gives a, b and c, and 0 leaves the list empty.
    int count; // entries a, b, c ... of that many
    int select; // -1: none
    const char* button;
    QString after; // the entries' names afterwards, joined
    // Expected playListSelection() after the click. -1 means nothing is selected.
    int selection;
    // When this is set, the run expects an Ok box with an information icon, this text and the
    // title below. When it is empty, no answer is queued.
    QString message; // "" = none
    QString title;
};

TEST(PlayListCommands, RemoveAndMoveThroughTheButtons)
{
    // The refusal texts and their titles. Per the rows, 选择按钮2 moves up and 选择按钮3 moves down.
    const QString top = QStringLiteral("已到文件列表首"), bottom = QStringLiteral("已到文件列表尾");
    const QString up = QStringLiteral("上移文件"), down = QStringLiteral("下移文件");
    // The rows record how the buttons behave, including where they differ. Up with no selection is
    // refused, but down with no selection is silent. Down on an empty list is refused, but remove
    // on an empty list is silent. Removing the last of three leaves the selection at 2, one past
    // the two entries that remain.
    const std::vector<EditCase> cases = {
        {"remove the middle entry selects the one after", 3, 1, "选择按钮1", "a c", 1, {}, {}},
        {"remove the last entry selects past the end", 3, 2, "选择按钮1", "a b", 2, {}, {}},
        {"remove without a selection does nothing", 3, -1, "选择按钮1", "a b c", -1, {}, {}},
        {"remove on an empty list does nothing", 0, -1, "选择按钮1", "", -1, {}, {}},
        {"up swaps with the entry above", 3, 1, "选择按钮2", "b a c", 0, {}, {}},
        {"up the last entry", 3, 2, "选择按钮2", "a c b", 1, {}, {}},
        {"up the first entry is refused", 3, 0, "选择按钮2", "a b c", 0, top, up},
        {"up without a selection is refused", 3, -1, "选择按钮2", "a b c", -1, top, up},
        {"up the only entry is refused", 1, 0, "选择按钮2", "a", 0, top, up},
        {"down swaps with the entry below", 3, 1, "选择按钮3", "a c b", 2, {}, {}},
        {"down the first entry", 3, 0, "选择按钮3", "b a c", 1, {}, {}},
        {"down the last entry is refused", 3, 2, "选择按钮3", "a b c", 2, bottom, down},
        {"down without a selection does nothing", 3, -1, "选择按钮3", "a b c", -1, {}, {}},
        {"down on an empty list is refused", 0, -1, "选择按钮3", "", -1, bottom, down},
        {"down the only entry is refused", 1, 0, "选择按钮3", "a", 0, bottom, down},
    };
    // Each row gets its own PlayerRun, so the list always starts empty and holds only the count
    // entries made below.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        // The answer is queued before run() starts, so the box that the click raises inside run()
        // finds it waiting.
        if (!c.message.isEmpty())
            r.harness().answer(msg(c.message, Buttons::Ok, Icon::Information).withTitle(c.title), Answer::Ok);
        r.run([&](Harness&, Win& w) {
            for (int i = 0; i < c.count; ++i)
                appendPlayListEntry(r.medium(QString(QChar('a' + i))));
            if (c.select >= 0)
                w.unit(name(kPlayListBox)).select(c.select);
            w.unit(name(c.button)).click();
            EXPECT_EQ(names().join(' '), c.after);
            // The selection follows the entry that moved. For "up swaps", b is at 1, the list
            // becomes b a c, and the selection goes to 0.
            EXPECT_EQ(playListSelection(), c.selection);
        });
    }
}

TEST(PlayListCommands, TheListMenuRunsTheSameCommands)
{
    PlayerRun r;
    r.run([&](Harness& h, Win& w) {
        fill(r, {"a", "b", "c"});
        w.unit(name(kPlayListBox)).select(1);
        w.unit(QStringLiteral("按钮6")).click();
        // The menu must have popped before back() is read, and back() on an empty list is
        // undefined. ASSERT stops the lambda here if it did not pop.
        ASSERT_FALSE(h.popups().popped.empty());
        EXPECT_EQ(h.popups().popped.back().path, QStringLiteral("列表"));
        // With b (index 1) selected, 删除 removes it just as 选择按钮1 would. The second click below
        // reopens the menu for 清空.
        h.choosePopup(QStringLiteral("删除"));
        EXPECT_EQ(names().join(' '), "a c");
        w.unit(QStringLiteral("按钮6")).click();
        h.choosePopup(QStringLiteral("清空"));
        EXPECT_EQ(playListCount(), 0);
    });
}

// Moving entries while media plays tells the play routine to go on after the entry that
// played; moving them while stopped does not.
TEST(PlayListCommands, MovingThePlayingEntry)
{
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        PlayerRun r;
        r.run([&](Harness& h, Win& w) {
            fill(r, {"a", "b", "c", "d"});
            // A double click starts entry 1 (b) playing and sets gPlayingIndex.
            w.unit(name(kPlayListBox)).doubleClick(1);
            if (!playing)
                w.unit(name(kPlayButton)).click(); // stops: c loaded, stopped
            EXPECT_EQ(gListChangedWhilePlaying, 0);
            // The index is read back from gPlayingIndex rather than assumed to be 1, because the
            // stopped case clicks the play button first.
            const int played = gPlayingIndex;
            w.unit(name(kPlayListBox)).select(played);
            w.unit(QStringLiteral("选择按钮2")).click();
            // Only a move made during playback sets the flag, and one move sets it to 1.
            EXPECT_EQ(gListChangedWhilePlaying, playing ? 1 : 0);
            if (!playing)
                return;
            // b at 1 moved up to 0, so the order is b a c d.
            EXPECT_EQ(names().join(' '), "b a c d");
            // At the end of b the player goes on at the entry after b's old place.
            r.engine().finishTrack();
            // Advancing by one period of kTrackEndTimer lets that timer notice the finished track.
            // Play then goes on at index 2 (c), the entry after b's old place 1, not a at index 1
            // after b's new place 0. The flag goes back to 0 once it has been used.
            h.advance(period(w, kTrackEndTimer));
            EXPECT_EQ(loadedName(w), "c");
            EXPECT_EQ(gListChangedWhilePlaying, 0);
        });
    }
}

TEST(PlayListCommands, RemovingThePlayingEntryLeavesPlaybackAlone)
{
    PlayerRun r;
    r.run([&](Harness&, Win& w) {
        fill(r, {"a", "b", "c"});
        // b (index 1) plays. The remove button then takes that same entry out of the list.
        w.unit(name(kPlayListBox)).doubleClick(1);
        w.unit(QStringLiteral("选择按钮1")).click();
        EXPECT_EQ(names().join(' '), "a c");
        // The selection stays at 1, which is now c.
        EXPECT_EQ(playListSelection(), 1);
        EXPECT_EQ(loadedName(w), "b");
        // State 1 is what these tests see while playing (3 while paused), so removing the entry
        // did not stop the engine.
        EXPECT_EQ(media(w).mediaGetState(), 1);
    });
}

TEST(PlayListCommands, ClearStopsAndEmptiesButKeepsTheFlags)
{
    PlayerRun r;
    r.run([&](Harness&, Win& w) {
        fill(r, {"a", "b", "c"});
        // c (index 2) plays and is then paused, so the pause button shows kContinueCaption before
        // the clear.
        w.unit(name(kPlayListBox)).doubleClick(2);
        w.unit(name(kPauseButton)).click();
        ASSERT_EQ(w->unit(name(kPauseButton)).caption(), kContinueCaption);
        // 按钮2 empties the list. Afterwards both captions are reset and nothing is loaded, yet
        // gPlayingIndex still holds 2.
        w.unit(QStringLiteral("按钮2")).click();
        EXPECT_EQ(playListCount(), 0);
        EXPECT_EQ(playListSelection(), -1);
        EXPECT_FALSE(media(w).loaded());
        EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kPlayCaption);
        EXPECT_EQ(w->unit(name(kPauseButton)).caption(), kPauseCaption);
        EXPECT_EQ(gPlayingIndex, 2);
    });
}

TEST(PlayListCommands, AddingAppendsTheChosenFilesAndSuspendsTheTimer)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "chosen");
        PlayerRun r;
        // One of the chosen names is not ASCII, so the paths must be appended exactly as the
        // dialog returns them.
        const QStringList chosen = {r.path("甲.mp3"), r.path("b.wav")};
        FileExpect e;
        // The dialog is expected to be a multi-select open dialog with this title, opening in the
        // run folder's 多媒体文件 folder.
        e.kind = DialogKind::MultiOpen;
        e.title = QStringLiteral("请你选择你要播放的文件！");
        e.folder = r.runFolder() + QStringLiteral("/多媒体文件");
        if (cancelled)
            r.harness().fileDialogCancel(e);
        else
            r.harness().fileDialog(e, chosen);
        r.run([&](Harness& h, Win& w) {
            fill(r, {"a", "c"});
            // a plays before the add, so the rest of the test can show that playback is left
            // alone.
            w.unit(name(kPlayListBox)).doubleClick(0);
            w.unit(QStringLiteral("选择按钮")).click();
            // The chosen files follow the existing entries in dialog order. A cancel appends
            // nothing.
            EXPECT_EQ(entries(), QStringList({r.path("a"), r.path("c")}) + (cancelled ? QStringList() : chosen));
            // Only the start of the filter string is checked: the 多媒体文件 label and its first
            // patterns.
            EXPECT_TRUE(h.fileDialogs().back().filter.startsWith(QStringLiteral("多媒体文件|*.wav;*.mid;")));
            // gChosenMediaFiles holds the dialog's result, which is empty after a cancel.
            EXPECT_EQ(gChosenMediaFiles, cancelled ? QStringList() : chosen);
            EXPECT_EQ(playListSelection(), 0);
            // Playback goes on under the play caption; the timer does not advance.
            EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kPlayCaption);
            EXPECT_EQ(media(w).mediaGetState(), 1);
            // The flag is set whether the dialog was cancelled or not.
            EXPECT_EQ(gAutoAdvanceSuspended, 1);
            r.engine().finishTrack();
            // 5000 ms pass after the track ends, yet a stays loaded instead of the player moving
            // on to c.
            h.advance(5000);
            EXPECT_EQ(loadedName(w), "a");
        });
    }
}

TEST(PlayListCommands, TheFileMenuWarnsFirstAndDropsAlwaysOnTop)
{
    // The same steps run for both answers to the warning.
    for (const Answer a : {Answer::Yes, Answer::No}) {
        PlayerRun r;
        r.harness().answer(msg(kFileWarning, Buttons::YesNo, Icon::Warning).withTitle(QStringLiteral("敬告")), a);
        r.run([&](Harness& h, Win& w) {
            // The box is turned on first, so the test can see the menu command turn it off.
            w.unit(name(kAlwaysOnTopBox)).click();
            ASSERT_TRUE(w->alwaysOnTop());
            w.unit(QStringLiteral("按钮7")).click();
            // Always-on-top is dropped whichever answer the warning gets.
            EXPECT_FALSE(w->unit(name(kAlwaysOnTopBox)).checked());
            EXPECT_FALSE(w->alwaysOnTop());
            if (a == Answer::Yes) {
                // Yes pops exactly one menu, the one at path "文件". No pops none.
                ASSERT_EQ(h.popups().popped.size(), 1u);
                EXPECT_EQ(h.popups().popped.back().path, QStringLiteral("文件"));
            } else {
                EXPECT_TRUE(h.popups().popped.empty());
            }
        });
    }
}

// ---------------------------------------------------------------- the invalid-entry filter

// Entries: "ok" names open, "bad" names are files the engine refuses, "-" names are missing.
void fillForFilter(PlayerRun& r, const QStringList& spec)
{
    // The checks run in this order, so a spec such as "-bad1" counts as missing, not as a refused
    // file.
    for (const QString& s : spec) {
        if (s.startsWith('-')) {
            appendPlayListEntry(r.missing(s.mid(1)));
        } else if (s.endsWith(invalidEntryMarker())) {
            // The marker is taken off before r.medium makes the file and put back on the entry's
            // text. The file exists, but the entry names it with the marker on.
            appendPlayListEntry(r.medium(s.chopped(invalidEntryMarker().size())) + invalidEntryMarker());
        } else if (s.startsWith(QStringLiteral("bad"))) {
            // Opening for writing creates an empty file, which the engine refuses. It is closed
            // when f leaves scope. The entry is appended even if the open failed, and EXPECT only
            // reports that failure.
            QFile f(r.path(s));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            appendPlayListEntry(r.path(s));
        } else {
            appendPlayListEntry(r.medium(s));
        }
    }
}

QString removedMessage(int n)
{
    // For example, 3 gives the message that announces three removed files.
    return QStringLiteral("共删除了%1个无效文件").arg(n);
}

// Queues the two boxes of one filter run in the order they appear: the question with the given
// answer, then the report of the running total of removed entries, answered Ok.
void expectFilterMessages(Harness& h, Answer toQuestion, int total)
{
    h.answer(msg(kFilterQuestion, Buttons::YesNo, Icon::Information).withTitle(QStringLiteral("重要提示")), toQuestion);
    h.answer(
        msg(removedMessage(total), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("文件筛选")), Answer::Ok);
}

// One filter run: the list spec for fillForFilter, the names left afterwards, and the number
// expected both in the report and in gRemovedInvalidCount.
struct FilterCase {
    const char* what;
    QStringList list;
    QString after;
    int removed;
};

TEST(PlayListFilter, RemovesWhatFailsToOpenAndOpensEachEntryOnce)
{
    // In "mixed", bad1, m1 and m2 fail, so 3 are removed. In the marked case, ok2's file exists,
    // but the marker on the entry makes it fail.
    const std::vector<FilterCase> cases = {
        {"mixed", {"ok1", "-m1", "bad1", "ok2", "-m2"}, "ok1 ok2", 3},
        {"all good", {"ok1", "ok2", "ok3"}, "ok1 ok2 ok3", 0},
        {"all bad, first to last", {"bad1", "-m1", "bad2"}, "", 3},
        {"failures side by side at the end", {"ok1", "bad1", "bad2", "bad3"}, "ok1", 3},
        {"empty list", {}, "", 0},
        {"a marked entry fails", {"ok1", QStringLiteral("ok2") + invalidEntryMarker()}, "ok1", 1},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        expectFilterMessages(r.harness(), Answer::Yes, c.removed);
        r.run([&](Harness&, Win& w) {
            fillForFilter(r, c.list);
            // For "mixed" this counts ok1, bad1 and ok2, which makes 3. Missing files and marked
            // entries must never reach the engine's open.
            int existing = 0; // entries whose text names a file on disk
            for (const QString& e : c.list)
                existing += !e.startsWith('-') && !e.endsWith(invalidEntryMarker());
            w.unit(QStringLiteral("按钮4")).click();
            EXPECT_EQ(names().join(' '), c.after);
            EXPECT_EQ(gRemovedInvalidCount, c.removed);
            EXPECT_EQ(opens(r), existing) << "each entry on disk opened exactly once";
            // After the run, no file is left loaded and the controls are back: the cancel button
            // is hidden and the exit button is enabled.
            EXPECT_FALSE(media(w).loaded());
            EXPECT_FALSE(w->unit(name(kFilterCancelButton)).visible());
            EXPECT_TRUE(w->unit(name(kExitButton)).enabled());
        });
    }
}

TEST(PlayListFilter, TheCountIsARunningTotalAndNoLeavesTheList)
{
    PlayerRun r;
    // The three runs report 2, 3 and 3. The count is never reset: the first run removes m1 and m2
    // (2), the second adds m3 (2 + 1 = 3), and the third is answered No.
    expectFilterMessages(r.harness(), Answer::Yes, 2);
    expectFilterMessages(r.harness(), Answer::Yes, 3);
    expectFilterMessages(r.harness(), Answer::No, 3);
    r.run([&](Harness&, Win& w) {
        fillForFilter(r, {"ok1", "-m1", "-m2"});
        w.unit(QStringLiteral("按钮4")).click();
        fillForFilter(r, {"-m3"});
        w.unit(QStringLiteral("按钮4")).click();
        fillForFilter(r, {"-m4"});
        w.unit(QStringLiteral("按钮4")).click();
        // The No answer left m4 in place, and ok1 survives all three runs.
        EXPECT_EQ(names().join(' '), "ok1 m4");
    });
}

TEST(PlayListFilter, RefusedWhilePlayingOrPaused)
{
    for (const bool paused : {false, true}) {
        PlayerRun r;
        // Both the playing case and the paused case expect this refusal box. The list keeps both
        // entries, including the missing m1.
        r.harness().answer(
            msg(QStringLiteral("请先停止播放！"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("文件筛选")),
            Answer::Ok);
        r.run([&](Harness&, Win& w) {
            fillForFilter(r, {"ok1", "-m1"});
            w.unit(name(kPlayListBox)).doubleClick(0);
            if (paused)
                w.unit(name(kPauseButton)).click();
            w.unit(QStringLiteral("按钮4")).click();
            EXPECT_EQ(playListCount(), 2);
            // 1 is the state while playing and 3 while paused. The refused filter leaves either
            // state as it was.
            EXPECT_EQ(media(w).mediaGetState(), paused ? 3 : 1);
        });
    }
}

// 取消筛选 is pressed while the filter lets events run, once `after` entries were opened: the
// failures met so far are gone, the rest stays, and the controls come back as they were.
TEST(PlayListFilter, CancelEndsTheRunAndRestoresTheControls)
{
    PlayerRun r;
    expectFilterMessages(r.harness(), Answer::Yes, 1);
    r.run([&](Harness&, Win& w) {
        fillForFilter(r, {"ok1", "bad1", "ok2", "bad2", "ok3", "bad3"});
        // This guard makes the checks and the cancel click happen only once, on the first tick
        // after the third open.
        bool sawRunning = false;
        QTimer during;
        // A zero interval fires each time the event loop runs. Here that is while the filter,
        // started by the synchronous click below, lets events through between entries.
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, [&] {
            // Three opens means ok1, bad1 and ok2 have been tried, and of the failures only bad1
            // has been met.
            if (opens(r) < 3 || sawRunning)
                return;
            sawRunning = true;
            // While it runs: only the cancel button works and the window stays open.
            EXPECT_TRUE(w->unit(name(kFilterCancelButton)).visible());
            EXPECT_FALSE(w->unit(name(kExitButton)).enabled());
            EXPECT_FALSE(w->unit(QStringLiteral("选择按钮1")).enabled());
            EXPECT_FALSE(w->unit(name(kPlayButton)).enabled());
            EXPECT_FALSE(w->unit(name(kPlayListBox)).enabled());
            // A close request during the run must not close the window, and bool(w) shows that it
            // is still there.
            w.close();
            EXPECT_TRUE(bool(w));
            w.unit(name(kFilterCancelButton)).click();
            EXPECT_FALSE(w->unit(name(kFilterCancelButton)).visible());
            EXPECT_TRUE(w->unit(name(kExitButton)).enabled());
        });
        during.start();
        // The click returns only once the filter run has ended, so the timer is stopped
        // afterwards.
        w.unit(QStringLiteral("按钮4")).click();
        during.stop();
        EXPECT_TRUE(sawRunning);
        // Only bad1 was removed before the cancel. bad2 and bad3 were never tried, so the report
        // says 1.
        EXPECT_EQ(names().join(' '), "ok1 ok2 bad2 ok3 bad3");
        EXPECT_EQ(gFilterCancelled, 1);
        EXPECT_TRUE(w->unit(QStringLiteral("选择按钮1")).enabled());
        EXPECT_TRUE(w->unit(name(kPlayButton)).enabled());
        // Controls are restored to their state before the run, not all enabled. Nothing played
        // here, so the pause button stays off.
        EXPECT_FALSE(w->unit(name(kPauseButton)).enabled()) << "was off before the run";
        EXPECT_EQ(gAutoAdvanceSuspended, 0);
    });
}

// On the real engine: files it turns down go, and every good file after one of them stays.
TEST(PlayListFilter, RealEngineRemovesOnlyWhatDoesNotOpen)
{
    PlayerRun r;
    // An empty backend factory, together with the module folder, makes this run use the real
    // engine the test comment names instead of the fake one.
    yz::media::setBackendFactory({});
    yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    // note.mp3 holds text and empty.wav is zero bytes. Together with missing.wav, which is never
    // written, that makes the three removals expected below. The three WAV files are written by
    // writeWav with 200 as its size argument.
    writeFile(r.path("note.mp3"), "this is no sound at all\n");
    writeFile(r.path("empty.wav"), QByteArray());
    for (const char* n : {"one.wav", "two.wav", "three.wav"})
        ASSERT_TRUE(yztest::writeWav(r.path(n), 200));
    expectFilterMessages(r.harness(), Answer::Yes, 3);
    r.run([&](Harness&, Win& w) {
        for (const char* n : {"one.wav", "note.mp3", "two.wav", "empty.wav", "missing.wav", "three.wav"})
            appendPlayListEntry(r.path(n));
        w.unit(QStringLiteral("按钮4")).click();
        // The real engine must keep all three valid WAV files, including those that come after a
        // refused file.
        EXPECT_EQ(names().join(' ').toStdString(), "one.wav two.wav three.wav");
    });
}

} // namespace
