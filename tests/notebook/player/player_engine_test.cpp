// PlayerWindow on the real media engine (Qt Multimedia on GStreamer, from the multimedia module)
// with media the tests make with GStreamer's encoders, shown on an X server of the test's own
// (pictures take another road there than on the off-screen platform): video in the player's own
// video area and in a window of its own, and the entries of a mixed list each playing their
// whole length. The window timers run on the harness's clock, which the tests keep in step with
// real time; every wait is bounded, and generous, since the machine may be loaded.
#include "player_fixture.h"

#include "../../platform/media/wavfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace playertest;
using namespace yz::notebook;

// An Xvfb for this test program, before its application is made, with a window manager as a
// desktop has (windows are framed, placed and mapped by it, which changes what a video widget
// meets when it is shown). The server ends by itself once its last client (this program, after
// the window manager has been ended) has gone. Without Xvfb the tests run off-screen.
class OwnXServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qApp)
            return;
        const QString said = dir_.filePath(QStringLiteral("display"));
        QProcess x;
        x.setProgram(QStringLiteral("Xvfb"));
        x.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-terminate"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x1024x24")});
        x.setStandardOutputFile(said);
        x.setStandardErrorFile(QProcess::nullDevice());
        if (!dir_.isValid() || !x.startDetached()) {
            std::fprintf(stderr, "no Xvfb: the pictures are shown off-screen\n");
            return;
        }
        QElapsedTimer t;
        t.start();
        QByteArray number;
        while (t.elapsed() < 30000) {
            QFile f(said);
            if (f.open(QIODevice::ReadOnly) && (number = f.readAll().trimmed()).size() > 0 && f.size() > number.size())
                break;
            QThread::msleep(20);
        }
        if (number.isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start: the pictures are shown off-screen\n");
            return;
        }
        qputenv("DISPLAY", ":" + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
        wm_.setProgram(QStringLiteral("openbox"));
        wm_.setArguments({QStringLiteral("--sm-disable")});
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.start();
        if (!wm_.waitForStarted(10000))
            std::fprintf(stderr, "no openbox: the windows are shown without a window manager\n");
    }
    void TearDown() override
    {
        if (wm_.state() == QProcess::NotRunning)
            return;
        wm_.terminate();
        if (!wm_.waitForFinished(10000))
            wm_.kill();
        wm_.waitForFinished(10000);
    }

private:
    QTemporaryDir dir_;
    QProcess wm_;
};

const auto* const gXServer = ::testing::AddGlobalTestEnvironment(new OwnXServer);

// A run on the real engine, with the module from where the build puts it.
class EngineRun : public PlayerRun {
public:
    EngineRun()
    {
        yz::media::setBackendFactory({});
        yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    }
};

// A medium the test makes, and how long it plays.
struct Made {
    const char* file;
    int ms;
};

void make(EngineRun& r, const Made& m)
{
    const QString path = r.path(QString::fromUtf8(m.file));
    const QString suffix = QFileInfo(path).suffix();
    const QString base = QFileInfo(path).completeBaseName();
    bool ok = false;
    if (suffix == QLatin1String("wav"))
        ok = yztest::writeWav(path, m.ms);
    else if (suffix == QLatin1String("mp3"))
        ok = yztest::writeMp3(path, m.ms);
    else if (suffix == QLatin1String("mpg"))
        ok = yztest::writeMpeg2(path, m.ms);
    else if (base.startsWith(QLatin1String("mjpeg")))
        ok = yztest::writeMjpegAvi(path);
    else
        ok = yztest::writeH264(path, m.ms, suffix == QLatin1String("mp4") ? "mp4mux" : "avimux");
    ASSERT_TRUE(ok) << "GStreamer could not make " << m.file;
}

// Runs the program for real until `done` holds or `ms` have passed; whether it holds. The
// window timers' clock moves with real time, a tenth of a second at most per step (a step
// that opens a medium takes longer, as a busy machine would make a real timer late), unless
// `timers` holds it.
bool live(
    Harness& h, int ms, const std::function<bool()>& done, const std::function<void()>& each = {}, bool timers = true)
{
    QElapsedTimer t;
    t.start();
    qint64 last = 0;
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
        const qint64 now = t.elapsed();
        if (timers)
            h.advance(std::min<qint64>(now - last, 100));
        last = now;
        if (each)
            each();
    }
    return true;
}

QVideoWidget* shownVideoIn(QWidget* parent)
{
    for (QVideoWidget* v : parent->findChildren<QVideoWidget*>())
        if (v->isVisible())
            return v;
    return nullptr;
}

// The picture's window of its own, when one shows.
QVideoWidget* ownVideoWindow()
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<QVideoWidget*>(t); v && v->isVisible())
            return v;
    return nullptr;
}

// The pictures a video widget shows: how many different frames reached it, and whether one of
// them was more than black.
struct Frames {
    std::set<qint64> seen;
    bool lit = false;
    void look(QVideoWidget* v)
    {
        if (!v || !v->videoSink())
            return;
        QVideoFrame f = v->videoSink()->videoFrame();
        if (!f.isValid() || !seen.insert(f.startTime()).second || lit)
            return;
        const QImage img = f.toImage();
        for (int y = 0; y < img.height() && !lit; y += 8)
            for (int x = 0; x < img.width() && !lit; x += 8)
                lit = qGray(img.pixel(x, y)) > 64;
    }
};

QWidget* videoArea(Win& w)
{
    return w->unit(name(kVideoArea)).widget();
}

// Looks at the picture `where` shows until three frames (one of them more than black) have
// come or the medium no longer plays, with the window timers held: on a busy machine the first
// frames of a window's picture may come late, and the end-of-track timer must not move on to
// the next entry meanwhile. Whether they came.
bool framesCome(Harness& h, Win& w, Frames& frames, const std::function<QVideoWidget*()>& where,
    const std::function<void()>& each = {})
{
    auto enough = [&] { return frames.seen.size() >= 3 && frames.lit; };
    live(
        h, 20000, [&] { return enough() || media(w).mediaGetState() != yz::media::kStatePlaying; },
        [&] {
            if (each)
                each();
            frames.look(where());
        },
        false);
    return enough();
}

// How long each entry played, in real time: from the look before the one that first saw it
// playing (it was started in between, and the window may have been busy showing its picture
// for a while) to the last look that saw it playing. A busy machine only makes that longer;
// an entry cut short makes it shorter. Every step of the run looks.
struct PlayedFor {
    PlayedFor() { clock.start(); }
    void look(Win& w)
    {
        const qint64 now = clock.elapsed();
        if (media(w).mediaGetState() == yz::media::kStatePlaying)
            spans.try_emplace(loadedName(w), lastLook, now).first->second.second = now;
        lastLook = now;
    }
    // -1 when it was never seen playing.
    qint64 of(const char* file) const
    {
        const auto it = spans.find(QString::fromUtf8(file));
        return it == spans.end() ? -1 : it->second.second - it->second.first;
    }
    QElapsedTimer clock;
    qint64 lastLook = 0;
    std::map<QString, std::pair<qint64, qint64>> spans;
};

// An entry of `ms` milliseconds seen playing for less than this was cut short.
constexpr int kCutShort = 500;

// With "1、视频媒体显示到本窗口" ticked, each kind of video plays in the player's video area,
// its frames reaching the picture there, and ends, so that the timer moves on to the next
// entry.
TEST(PlayerEngine, VideoInThePlayersWindowPlaysAndEnds)
{
    const std::vector<Made> clips = {{"clip.mpg", 2000}, {"mjpeg.avi", 1000}, {"h264.avi", 2000}, {"h264.mp4", 2000}};
    for (const Made& clip : clips) {
        SCOPED_TRACE(clip.file);
        EngineRun r;
        make(r, clip);
        make(r, {"after.wav", 1000});
        r.run([&](Harness& h, Win& w) {
            appendPlayListEntry(r.path(clip.file));
            appendPlayListEntry(r.path("after.wav"));
            w.unit(name(kVideoInWindowBox)).click();
            PlayedFor played;
            w.unit(name(kPlayListBox)).doubleClick(0);
            ASSERT_EQ(loadedName(w), QString::fromUtf8(clip.file));
            EXPECT_EQ(media(w).mediaHasVideo(), 1);
            Frames frames;
            EXPECT_TRUE(framesCome(
                h, w, frames, [&] { return shownVideoIn(videoArea(w)); }, [&] { played.look(w); }))
                << "no moving picture in the video area (" << frames.seen.size() << " frames, lit " << frames.lit
                << ")";
            EXPECT_FALSE(ownVideoWindow()) << "nothing in a window of its own";
            const bool ended = live(
                h, 40000, [&] { return loadedName(w) == QLatin1String("after.wav"); }, [&] { played.look(w); });
            EXPECT_TRUE(ended) << "the video never ended";
            EXPECT_GE(played.of(clip.file), clip.ms - kCutShort) << "cut short";
            EXPECT_EQ(media(w).mediaGetState(), yz::media::kStatePlaying);
        });
    }
}

// Each entry of a list that mixes video (into the player's window) and sound plays its own
// length: a sound right after a video is not cut short.
TEST(PlayerEngine, EachEntryAfterAVideoPlaysItsWholeLength)
{
    const std::vector<std::vector<Made>> lists = {
        {{"h264.avi", 2000}, {"song.mp3", 3000}, {"tone.wav", 2000}},
        {{"h264.mp4", 2000}, {"mjpeg.avi", 1000}, {"song.mp3", 3000}},
    };
    for (const std::vector<Made>& list : lists) {
        SCOPED_TRACE(list.front().file);
        EngineRun r;
        for (const Made& m : list)
            make(r, m);
        r.run([&](Harness& h, Win& w) {
            for (const Made& m : list)
                appendPlayListEntry(r.path(m.file));
            w.unit(name(kVideoInWindowBox)).click();
            // Each entry once, until the list comes round to the first.
            PlayedFor played;
            w.unit(name(kPlayListBox)).doubleClick(0);
            bool wrapped = false;
            const bool done = live(
                h, 60000, [&] { return wrapped; },
                [&] {
                    wrapped =
                        loadedName(w) == QString::fromUtf8(list.front().file) && played.spans.size() == list.size();
                    if (!wrapped)
                        played.look(w);
                });
            EXPECT_TRUE(done) << "the list did not come round";
            for (const Made& m : list) {
                SCOPED_TRACE(m.file);
                EXPECT_GE(played.of(m.file), m.ms - kCutShort) << "cut short, or never played";
            }
        });
    }
}

// The option changed while a video plays moves its picture between the player's video area
// and a window of its own; the video plays on there and ends.
TEST(PlayerEngine, TheOptionMovesAPlayingVideoWhichPlaysOnAndEnds)
{
    for (const bool startInTheWindow : {false, true}) {
        SCOPED_TRACE(startInTheWindow ? "into a window of its own" : "into the player's window");
        EngineRun r;
        make(r, {"clip.mpg", 4000});
        make(r, {"after.wav", 1000});
        r.run([&](Harness& h, Win& w) {
            appendPlayListEntry(r.path("clip.mpg"));
            appendPlayListEntry(r.path("after.wav"));
            if (startInTheWindow)
                w.unit(name(kVideoInWindowBox)).click();
            w.unit(name(kPlayListBox)).doubleClick(0);
            Frames before;
            ASSERT_TRUE(framesCome(h, w, before, [&] {
                return startInTheWindow ? shownVideoIn(videoArea(w)) : ownVideoWindow();
            })) << "no moving picture before the change";
            ASSERT_EQ(media(w).mediaGetState(), yz::media::kStatePlaying) << "over before the change";
            w.unit(name(kVideoInWindowBox)).click();
            Frames after;
            EXPECT_TRUE(framesCome(h, w, after, [&] {
                return startInTheWindow ? ownVideoWindow() : shownVideoIn(videoArea(w));
            })) << "the picture stood still after the change";
            EXPECT_TRUE(live(h, 40000, [&] { return loadedName(w) == QLatin1String("after.wav"); }))
                << "the video never ended";
        });
    }
}

// Without the option, the picture has a window of its own: captioned as the player is, in the
// middle of the screen, and gone when its entry is stopped (whatever the stop loads next), when
// a sound follows it and when the player closes.
TEST(PlayerEngine, TheVideosOwnWindow)
{
    EngineRun r;
    make(r, {"clip.mpg", 3000});
    make(r, {"other.mp4", 3000});
    make(r, {"song.mp3", 2000});
    r.run([&](Harness& h, Win& w) {
        for (const char* n : {"clip.mpg", "other.mp4", "song.mp3"})
            appendPlayListEntry(r.path(n));
        auto playsInItsWindow = [&](int entry) {
            w.unit(name(kPlayListBox)).doubleClick(entry);
            const QString file = QFileInfo(playListText(entry)).fileName();
            ASSERT_EQ(loadedName(w), file);
            Frames frames;
            ASSERT_TRUE(framesCome(h, w, frames, ownVideoWindow)) << "no moving picture in a window of its own";
            QVideoWidget* own = ownVideoWindow();
            EXPECT_EQ(own->windowTitle(), QStringLiteral("我的播放器---") + file);
            // In the middle, give or take what the window manager's frame adds.
            const QRect frame = own->frameGeometry();
            EXPECT_NEAR(frame.center().x(), h.screen().w / 2, 20);
            EXPECT_NEAR(frame.center().y(), h.screen().h / 2, 20);
            EXPECT_FALSE(shownVideoIn(videoArea(w))) << "nothing in the video area";
        };
        playsInItsWindow(0);
        w.unit(name(kPlayButton)).click(); // 停止播放: the next video is loaded, and stays still
        EXPECT_EQ(w->unit(name(kPlayButton)).caption(), kPlayCaption);
        EXPECT_EQ(loadedName(w), QStringLiteral("other.mp4"));
        EXPECT_FALSE(ownVideoWindow()) << "stopped: the window goes";
        playsInItsWindow(1);
        EXPECT_TRUE(live(h, 30000, [&] {
            return loadedName(w) == QLatin1String("song.mp3") && media(w).mediaGetState() == yz::media::kStatePlaying;
        }));
        EXPECT_FALSE(ownVideoWindow()) << "a sound follows: the window goes";
        playsInItsWindow(0);
        w.unit(name(kExitButton)).click();
        EXPECT_FALSE(ownVideoWindow()) << "the player closed: the window goes";
    });
}

} // namespace
