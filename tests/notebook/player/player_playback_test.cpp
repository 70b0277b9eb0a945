// PlayerWindow's playback: the play routine and its flags, next, previous, the double click,
// the end-of-track timer, pause, failed opens and the start-up fill, driven through the window
// on a fake media engine with virtual time.
#include "player_fixture.h"

#include "../../platform/media/wavfile.h"
#include "globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <vector>

namespace {

using namespace playertest;
using namespace yz::notebook;
using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

enum class Act { Select, Play, Next, Previous, DoubleClick, TrackEnds, Pause, Loop };

struct Step {
    Act act;
    int index = -1;
};

// Plays the current medium to its end and lets the end-of-track timer tick once.
void trackEnds(PlayerRun& r, Harness& h, Win& w)
{
    r.engine().finishTrack();
    h.advance(period(w, kTrackEndTimer));
}

void perform(PlayerRun& r, Harness& h, Win& w, const Step& s)
{
    switch (s.act) {
    case Act::Select: w.unit(name(kPlayListBox)).select(s.index); break;
    case Act::Play: w.unit(name(kPlayButton)).click(); break;
    case Act::Next: w.unit(QStringLiteral("按钮9")).click(); break;
    case Act::Previous: w.unit(QStringLiteral("按钮8")).click(); break;
    case Act::DoubleClick: w.unit(name(kPlayListBox)).doubleClick(s.index); break;
    case Act::TrackEnds: trackEnds(r, h, w); break;
    case Act::Pause: w.unit(name(kPauseButton)).click(); break;
    case Act::Loop: w.unit(name(kSingleLoopBox)).click(); break;
    }
}

struct PlaybackCase {
    const char* what;
    QStringList entries; // "-" before a name: its file is missing
    std::vector<Step> steps;
    QString loaded; // file name of the medium loaded at the end, "" = none
    int selection;
    QString playCaption;
    int state;
};

const QString P = kPlayCaption;
const QString S = kStopCaption;

TEST(PlayerPlayback, TransitionsOfThePlayRoutine)
{
    const std::vector<PlaybackCase> cases = {
        {"play plays the entry after the selected one", {"a", "b", "c"}, {{Act::Select, 0}, {Act::Play}}, "b", 1, S, 1},
        {"double click plays that entry", {"a", "b", "c"}, {{Act::DoubleClick, 2}}, "c", 2, S, 1},
        {"end of a track moves on", {"a", "b", "c"}, {{Act::DoubleClick, 0}, {Act::TrackEnds}}, "b", 1, S, 1},
        {"end of the last track wraps to the first", {"a", "b", "c"}, {{Act::DoubleClick, 2}, {Act::TrackEnds}}, "a", 0,
            S, 1},
        {"stop press loads the next entry stopped", {"a", "b", "c"}, {{Act::Select, 0}, {Act::Play}, {Act::Play}}, "c",
            2, P, 2},
        {"after a stop press play starts the loaded entry", {"a", "b", "c"},
            {{Act::Select, 0}, {Act::Play}, {Act::Play}, {Act::Play}}, "c", 2, S, 1},
        {"after a stop press the timer does not move on", {"a", "b", "c"},
            {{Act::Select, 0}, {Act::Play}, {Act::Play}, {Act::TrackEnds}}, "c", 2, P, 2},
        {"next on the last entry plays the first", {"a", "b", "c"}, {{Act::DoubleClick, 2}, {Act::Next}}, "a", 0, S, 1},
        {"previous on the first entry stays there", {"a", "b", "c"}, {{Act::DoubleClick, 0}, {Act::Previous}}, "a", 0,
            S, 1},
        {"previous without a selection plays the first", {"a", "b", "c"}, {{Act::Previous}}, "a", 0, S, 1},
        {"next without a selection plays the first", {"a", "b", "c"}, {{Act::Next}}, "a", 0, S, 1},
        {"next while paused plays the next entry", {"a", "b", "c"}, {{Act::DoubleClick, 0}, {Act::Pause}, {Act::Next}},
            "b", 1, S, 1},
        {"a failed entry is passed over by the timer", {"a", "-x", "c"},
            {{Act::Select, 0}, {Act::Play}, {Act::TrackEnds}}, "c", 2, S, 1},
        {"the timer passes a failed entry under the play caption", {"a", "-x", "c"},
            {{Act::DoubleClick, 1}, {Act::TrackEnds}}, "c", 2, S, 1},
        {"failed at the first entry: play moves on", {"-x", "a", "b"}, {{Act::DoubleClick, 0}, {Act::Play}}, "a", 1, S,
            1},
        {"a stop after a failed open holds at the next tick", {"-x", "a", "b", "c"},
            {{Act::DoubleClick, 0}, {Act::Play}, {Act::Play}, {Act::TrackEnds}}, "b", 2, P, 2},
        {"single-track loop replays the entry", {"a", "b", "c"},
            {{Act::DoubleClick, 1}, {Act::Loop}, {Act::TrackEnds}, {Act::TrackEnds}}, "b", 1, S, 1},
        {"a wrap asked for under the loop waits until the loop is off", {"a", "b", "c"},
            {{Act::DoubleClick, 2}, {Act::Loop}, {Act::TrackEnds}, {Act::Loop}, {Act::TrackEnds}}, "a", 0, S, 1},
        // A stop press stops whatever the entry after the playing one is: one that cannot be
        // opened (or none, past the last) keeps its marker, and the timer does not move on.
        {"stop press before an entry that fails stops, and the timer holds", {"a", "-x", "c"},
            {{Act::DoubleClick, 0}, {Act::Play}, {Act::TrackEnds}, {Act::TrackEnds}}, "", 1, P, 2},
        {"stop press on the last entry stops, and the timer holds", {"a", "b"},
            {{Act::DoubleClick, 1}, {Act::Play}, {Act::TrackEnds}, {Act::TrackEnds}}, "", 2, P, 2},
        {"after a stop before a failing entry play starts the stopped entry again", {"a", "-x", "c"},
            {{Act::DoubleClick, 0}, {Act::Play}, {Act::TrackEnds}, {Act::Play}}, "a", 0, S, 1},
        {"stop press right after the timer met a failing entry", {"a", "-x", "c", "d"},
            {{Act::DoubleClick, 0}, {Act::TrackEnds}, {Act::Play}, {Act::TrackEnds}}, "c", 2, P, 2},
    };
    for (const PlaybackCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        r.run([&](Harness& h, Win& w) {
            for (const QString& e : c.entries)
                appendPlayListEntry(e.startsWith('-') ? r.missing(e.mid(1) + ".wav") : r.medium(e + ".wav", 1000));
            for (const Step& s : c.steps)
                perform(r, h, w, s);
            EXPECT_EQ(loadedName(w), c.loaded.isEmpty() ? QString() : c.loaded + ".wav");
            EXPECT_EQ(playListSelection(), c.selection);
            EXPECT_EQ(w.window().unit(name(kPlayButton)).caption(), c.playCaption);
            EXPECT_EQ(media(w).mediaGetState(), c.state);
        });
    }
}

TEST(PlayerPlayback, AStartShowsWhatPlaysAndSetsTheTimerByTheLength)
{
    PlayerRun r;
    r.run([&](Harness&, Win& w) {
        appendPlayListEntry(r.medium("a.wav", 1200));
        appendPlayListEntry(r.medium("曲目 二.wav", 0));
        appendPlayListEntry(r.medium("c.wav", 3000));
        w.unit(name(kPlayListBox)).select(0);
        w.unit(name(kPlayButton)).click();
        EXPECT_EQ(w->unit(name(kNowPlayingLabel)).caption(), QStringLiteral("当前正播放： ") + r.path("曲目 二.wav"));
        EXPECT_EQ(w->caption(), QStringLiteral("我的播放器---曲目 二.wav"));
        EXPECT_TRUE(w->unit(name(kPauseButton)).enabled());
        EXPECT_EQ(gPlayingIndex, 1);
        EXPECT_EQ(period(w, kTrackEndTimer), 1000) << "no length: a check every second";
        w.unit(name(kPlayListBox)).doubleClick(2);
        EXPECT_EQ(period(w, kTrackEndTimer), 3500);
        // The double-clicked entry starts from its beginning.
        EXPECT_TRUE(r.engine().calls.contains(QStringLiteral("seek 0")));
        // Stopping with the play button clears the line and disables pause.
        w.unit(name(kPlayListBox)).doubleClick(0);
        w.unit(name(kPlayButton)).click();
        EXPECT_EQ(w->unit(name(kNowPlayingLabel)).caption(), QString());
        EXPECT_FALSE(w->unit(name(kPauseButton)).enabled());
        EXPECT_EQ(gStoppedByUser, 1);
    });
}

TEST(PlayerPlayback, StopPressNeverSoundsTheEntryItStops)
{
    PlayerRun r;
    r.run([&](Harness&, Win& w) {
        appendPlayListEntry(r.medium("a.wav"));
        appendPlayListEntry(r.medium("b.wav"));
        appendPlayListEntry(r.medium("c.wav"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        r.engine().calls.clear();
        w.unit(name(kPlayButton)).click();
        EXPECT_FALSE(r.engine().calls.contains(QStringLiteral("play"))) << r.engine().calls.join(", ").toStdString();
        EXPECT_EQ(loadedName(w), QStringLiteral("b.wav"));
    });
}

// A stop press that meets an entry which cannot be opened still shows the stop, as one that
// meets a good entry does; the failed entry gets its marker, once.
TEST(PlayerPlayback, AStopPressBeforeAFailingEntryShowsTheStop)
{
    PlayerRun r;
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(r.medium("a.wav"));
        appendPlayListEntry(r.missing("x.mp3"));
        appendPlayListEntry(r.medium("c.wav"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        w.unit(name(kPlayButton)).click();
        EXPECT_EQ(playListText(1), r.missing("x.mp3") + invalidEntryMarker());
        EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kPlayCaption);
        EXPECT_EQ(w->unit(name(kNowPlayingLabel)).caption(), QString());
        EXPECT_FALSE(w->unit(name(kPauseButton)).enabled());
        h.advance(10000);
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStateStopped);
        EXPECT_EQ(playListText(1), r.missing("x.mp3") + invalidEntryMarker());
        EXPECT_FALSE(r.engine().calls.contains(QStringLiteral("open ") + r.path("c.wav")));
        EXPECT_TRUE(h.messages().empty());
    });
}

TEST(PlayerPlayback, EveryFailedOpenAppendsTheMarkerOnceAndShowsNothing)
{
    PlayerRun r;
    QDir(r.runFolder()).mkpath(QStringLiteral("media/dir.mp3"));
    r.run([&](Harness& h, Win& w) {
        const QString marker = invalidEntryMarker();
        QStringEncoder gbk("GB18030");
        EXPECT_EQ(QByteArray(gbk.encode(marker)).size(), 31 + 65);
        const QString gone = r.missing("gone.mp3");
        appendPlayListEntry(gone);
        appendPlayListEntry(r.path("dir.mp3"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        EXPECT_EQ(playListText(0), gone + marker);
        EXPECT_EQ(gLastOpenFailed, 1);
        EXPECT_EQ(gFailedAtFirst, 1);
        EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kPlayCaption);
        EXPECT_EQ(period(w, kTrackEndTimer), 1000);
        h.advance(1000); // on to the folder named like a medium: it fails too
        EXPECT_EQ(playListText(1), r.path("dir.mp3") + marker);
        EXPECT_EQ(gFailedAtFirst, 0);
        h.advance(1000); // wraps to the first entry, which gains a second marker
        EXPECT_EQ(playListText(0), gone + marker + marker);
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStateStopped);
        EXPECT_TRUE(h.messages().empty());
    });
}

TEST(PlayerPlayback, PauseAndContinueFollowTheCaption)
{
    PlayerRun r;
    r.run([&](Harness&, Win& w) {
        appendPlayListEntry(r.medium("a.wav"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        w.unit(name(kPauseButton)).click();
        EXPECT_EQ(w->unit(name(kPauseButton)).caption(), kContinueCaption);
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStatePaused);
        w.unit(name(kPauseButton)).click();
        EXPECT_EQ(w->unit(name(kPauseButton)).caption(), kPauseCaption);
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStatePlaying);
    });
}

TEST(PlayerPlayback, PlayWithoutEntriesOrSelectionAsksForThem)
{
    PlayerRun r;
    r.harness().answer(msg(QStringLiteral("请先添加文件"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    r.harness().answer(msg(QStringLiteral("请先选择文件"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    r.run([&](Harness&, Win& w) {
        w.unit(name(kPlayButton)).click();
        appendPlayListEntry(r.medium("a.wav"));
        w.unit(name(kPlayButton)).click();
        EXPECT_FALSE(media(w).loaded());
    });
}

TEST(PlayerPlayback, EntriesMovedWhilePlayingResumeAfterThePlayingEntry)
{
    PlayerRun r;
    r.run([&](Harness& h, Win& w) {
        for (const char* n : {"a.wav", "b.wav", "c.wav"})
            appendPlayListEntry(r.medium(QString::fromUtf8(n)));
        w.unit(name(kPlayListBox)).doubleClick(0);
        // As a move of the list commands leaves it: entries swapped, the flag set.
        gListChangedWhilePlaying = 1;
        w.unit(name(kPlayListBox)).select(2);
        trackEnds(r, h, w);
        EXPECT_EQ(loadedName(w), QStringLiteral("b.wav"));
        EXPECT_EQ(gListChangedWhilePlaying, 0);
    });
}

TEST(PlayerPlayback, AddingFilesSuspendsTheTimerUntilTheNextPlay)
{
    PlayerRun r;
    r.run([&](Harness& h, Win& w) {
        for (const char* n : {"a.wav", "b.wav"})
            appendPlayListEntry(r.medium(QString::fromUtf8(n)));
        w.unit(name(kPlayListBox)).doubleClick(0);
        gAutoAdvanceSuspended = 1;
        trackEnds(r, h, w);
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStateStopped);
        EXPECT_EQ(loadedName(w), QStringLiteral("a.wav"));
    });
}

TEST(PlayerPlayback, CloseButtonUnloadsTheMediumAndEndsTheWindow)
{
    PlayerRun r;
    r.run([&](Harness&, Win& w) {
        appendPlayListEntry(r.medium("a.wav"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        w.unit(name(kExitButton)).click();
        EXPECT_TRUE(r.engine().calls.contains(QStringLiteral("close")));
        EXPECT_EQ(playerWindow(), nullptr);
    });
}

// The start-up fill from the media folder, run when the marker file is there.
struct FillCase {
    const char* what;
    bool marker;
    QStringList files;
    QString loaded;
    int selection;
};

TEST(PlayerPlayback, StartUpFillFromTheMediaFolder)
{
    const std::vector<FillCase> cases = {
        {"demo song found", true, {"a.wav", "b.wav", "当我遇上你.wav"}, "当我遇上你.wav", 2},
        {"demo song in any case of letters", true, {"a.wav", "x当我遇上你Y.WAV"}, "x当我遇上你Y.WAV", 1},
        {"demo song first is not found", true, {"0当我遇上你.wav", "b.wav"}, "", 3},
        {"no marker file: nothing", false, {"a.wav", "当我遇上你.wav"}, "", -1},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        const QString folder = r.runFolder() + QStringLiteral("/多媒体文件");
        QDir().mkpath(folder);
        for (const QString& f : c.files) {
            QFile file(folder + '/' + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            r.engine().media[file.fileName()] = {true, 1000, false};
        }
        if (c.marker) {
            QDir().mkpath(r.runFolder() + QStringLiteral("/pley"));
            QFile m(r.runFolder() + QStringLiteral("/pley/1.pey"));
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        }
        r.run([&](Harness& h, Win& w) {
            EXPECT_EQ(playListCount(), c.marker ? c.files.size() : 0);
            EXPECT_EQ(w->unit(name(kVideoInWindowBox)).checked(), c.marker);
            EXPECT_EQ(loadedName(w), c.loaded);
            EXPECT_EQ(playListSelection(), c.selection);
            if (c.marker && c.loaded.isEmpty()) {
                // The position past the last entry failed to open; the timer goes on at the first.
                for (int i = 0; i < playListCount(); ++i)
                    EXPECT_FALSE(playListText(i).contains(invalidEntryMarker()));
                h.advance(1000);
                EXPECT_EQ(loadedName(w), QFileInfo(playListText(0)).fileName());
            }
            EXPECT_EQ(w->unit(name(kIdlePicture)).visible(), true) << "audio only: the idle picture";
        });
    }
}

} // namespace

namespace {

// The whole road on the real engine: a WAV plays to its end, the end-of-track timer (virtual
// time) finds it stopped and the next entry starts.
TEST(PlayerPlayback, RealEngineMovesOnAtTheEndOfATrack)
{
    PlayerRun r;
    yz::media::setBackendFactory({});
    yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    ASSERT_TRUE(yztest::writeWav(r.path("one.wav"), 300));
    ASSERT_TRUE(yztest::writeWav(r.path("two.wav"), 300));
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(r.path("one.wav"));
        appendPlayListEntry(r.path("two.wav"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        ASSERT_EQ(loadedName(w), QStringLiteral("one.wav"));
        const int p = period(w, kTrackEndTimer);
        EXPECT_NEAR(double(p), 800.0, 60.0);
        QElapsedTimer t;
        t.start();
        while (media(w).mediaGetState() != yz::media::kStateStopped && t.elapsed() < 6000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(media(w).mediaGetState(), yz::media::kStateStopped);
        h.advance(p);
        EXPECT_EQ(loadedName(w), QStringLiteral("two.wav"));
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStatePlaying);
        EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kStopCaption);
    });
}

// A file the engine turns down (text named .mp3, an empty .wav) gets its marker, and every
// good file after it still plays: the failure stays with its own entry.
TEST(PlayerPlayback, RealEngineGoodFilesPlayAfterOneItTurnedDown)
{
    PlayerRun r;
    yz::media::setBackendFactory({});
    yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    writeFile(r.path("note.mp3"), "this is no sound at all\n");
    writeFile(r.path("empty.wav"), QByteArray());
    ASSERT_TRUE(yztest::writeWav(r.path("one.wav"), 3000));
    ASSERT_TRUE(yztest::writeWav(r.path("two.wav"), 3000));
    r.run([&](Harness&, Win& w) {
        for (const char* n : {"note.mp3", "one.wav", "empty.wav", "two.wav"})
            appendPlayListEntry(r.path(n));
        for (int bad : {0, 2}) {
            SCOPED_TRACE(bad);
            w.unit(name(kPlayListBox)).doubleClick(bad);
            EXPECT_TRUE(playListText(bad).endsWith(invalidEntryMarker()));
            const int good = bad + 1;
            w.unit(name(kPlayListBox)).doubleClick(good);
            EXPECT_FALSE(playListText(good).endsWith(invalidEntryMarker()));
            EXPECT_EQ(loadedName(w), QFileInfo(playListText(good)).fileName());
            EXPECT_EQ(media(w).mediaGetState(), yz::media::kStatePlaying);
            EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kStopCaption);
        }
    });
}

// A run folder without the multimedia module: good files fail as files the engine turns down
// do, each gets its marker, the timer moves on, and no message shows.
TEST(PlayerPlayback, WithoutTheMultimediaModuleEveryFileFailsAsATurnedDownOne)
{
    PlayerRun r;
    yz::media::setBackendFactory({});
    QTemporaryDir empty;
    yz::media::setMultimediaModuleFolder(empty.path());
    if (yz::media::loadMultimediaModule())
        GTEST_SKIP() << "the module was loaded before in this process";
    ASSERT_TRUE(yztest::writeWav(r.path("one.wav"), 300));
    ASSERT_TRUE(yztest::writeWav(r.path("two.wav"), 300));
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(r.path("one.wav"));
        appendPlayListEntry(r.path("two.wav"));
        w.unit(name(kPlayListBox)).doubleClick(0);
        EXPECT_EQ(playListText(0), r.path("one.wav") + invalidEntryMarker());
        EXPECT_EQ(loadedName(w), QString());
        EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kPlayCaption);
        EXPECT_EQ(period(w, kTrackEndTimer), 1000);
        h.advance(1000);
        EXPECT_EQ(playListText(1), r.path("two.wav") + invalidEntryMarker());
        EXPECT_EQ(media(w).mediaGetState(), yz::media::kStateStopped);
        EXPECT_TRUE(h.messages().empty());
    });
    yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
}

} // namespace
