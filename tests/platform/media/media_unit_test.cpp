// The media unit on its real engine (Qt Multimedia on GStreamer, from the multimedia module the
// build puts beside yzbox) with media the tests make, the unit without that module, and the
// checks that keep unplayable paths away from any engine.
#include "wavfile.h"

#include "gui/runtime.h"
#include "gui/testdriver/driver.h"
#include "gui/window.h"
#include "media/fakebackend.h"
#include "media/mediaunit.h"
#include "media/multimedialoader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace yz;
using namespace yz::gui;
using namespace yz::gui::test;
using media::MediaUnit;

const QString kHost = QStringLiteral("MediaHost");
const QString kUnit = QStringLiteral("媒体播放1");
const QString kArea = QStringLiteral("分组框1");

bool waitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return cond();
}

void pause(int ms)
{
    waitFor([] { return false; }, ms);
}

class MediaUnitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApplication();
        media::registerMediaUnitType();
        WindowSpec s;
        s.name = kHost;
        s.width = 400;
        s.height = 320;
        s.units = {unitSpec(kUnit, media::kMediaUnitType, 0, 0, 0, 0),
            unitSpec(kArea, unit_types::GroupBox, 10, 10, 369, 296, QStringLiteral("视频窗口"))};
        registerWindowType(s, [](Window&) {});
    }
    void SetUp() override
    {
        media::setBackendFactory({});
        media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    }
    void TearDown() override { media::setBackendFactory({}); }

    // Runs `fn` on the unit of a window inside a program run.
    void withUnit(const std::function<void(MediaUnit&, Window&)>& fn)
    {
        Harness h(dir.path());
        h.afterStart([&](Harness& hh) {
            Window& w = hh.win(kHost).window();
            MediaUnit* m = media::mediaUnit(w, kUnit);
            ASSERT_NE(m, nullptr);
            fn(*m, w);
        });
        EXPECT_EQ(h.run(kHost), 0);
    }
    QString path(const QString& n) const { return dir.filePath(n); }

    QTemporaryDir dir;
};

// Paths no engine may see, made in `dir`: the unit refuses each before any engine is asked.
QStringList refusedPaths(const QString& d)
{
    QDir(d).mkdir("x.mp3");
    const QString fifo = d + "/pipe.wav";
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    return {d + "/missing.wav", QString(), d + "/x.mp3", fifo, QStringLiteral("/dev/zero"),
        QStringLiteral("http://127.0.0.1:9/a.wav")};
}

// Every kind of path that cannot play: the open says so and nothing counts as loaded, whatever
// is asked of the unit afterwards. Paths that are no regular file never reach the engine, so
// they are answered at once (a FIFO handed to the engine would never come back at all); regular
// files the engine turns down are answered by the engine, within its open time-out however
// loaded the machine is, so only the first kind is timed.
TEST_F(MediaUnitTest, UnplayablePathsFailAtOnceAndStayStopped)
{
    QStringList engineTurnsDown;
    {
        QFile text(path("note.mp3"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is no sound at all\n");
        QFile empty(path("empty.wav"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        engineTurnsDown << text.fileName() << empty.fileName();
    }
    const QStringList refused = refusedPaths(dir.path());
    withUnit([&](MediaUnit& m, Window&) {
        for (const QString& p : refused + engineTurnsDown) {
            SCOPED_TRACE(p.toStdString());
            const bool refusedAtOnce = refused.contains(p);
            EXPECT_EQ(media::isPlayableLocalFile(p), !refusedAtOnce);
            QElapsedTimer t;
            t.start();
            EXPECT_FALSE(m.mediaOpen(p));
            if (refusedAtOnce) {
                EXPECT_LT(t.elapsed(), 4000);
            }
            m.mediaPlay(-1);
            EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
            EXPECT_EQ(m.mediaGetLength(), 0);
            EXPECT_EQ(m.mediaHasVideo(), 0);
            EXPECT_FALSE(m.loaded());
        }
    });
}

TEST_F(MediaUnitTest, WavOpensWithItsLengthAndPlaysToItsEnd)
{
    ASSERT_TRUE(yztest::writeWav(path("tone.wav"), 600));
    withUnit([&](MediaUnit& m, Window&) {
        ASSERT_TRUE(m.mediaOpen(path("tone.wav")));
        EXPECT_NEAR(double(m.mediaGetLength()), 600.0, 60.0);
        EXPECT_EQ(m.mediaHasVideo(), 0);
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
        m.mediaPlay(-1);
        EXPECT_EQ(m.mediaGetState(), media::kStatePlaying);
        EXPECT_TRUE(waitFor([&] { return m.mediaGetState() == media::kStateStopped; }, 6000));
        // Played to the end it is still loaded, and plays again from the start.
        EXPECT_TRUE(m.loaded());
        m.mediaPlay(-1);
        EXPECT_EQ(m.mediaGetState(), media::kStatePlaying);
        m.mediaClose();
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
        EXPECT_EQ(m.mediaGetLength(), 0);
    });
}

TEST_F(MediaUnitTest, PauseHoldsThePositionAndPlayGoesOnFromThere)
{
    ASSERT_TRUE(yztest::writeWav(path("long.wav"), 3000));
    withUnit([&](MediaUnit& m, Window&) {
        ASSERT_TRUE(m.mediaOpen(path("long.wav")));
        m.mediaPlay(-1);
        ASSERT_TRUE(waitFor([&] { return m.position() >= 400; }, 5000));
        m.mediaPause();
        EXPECT_EQ(m.mediaGetState(), media::kStatePaused);
        pause(100);
        const qint64 held = m.position();
        pause(400);
        EXPECT_NEAR(double(m.position()), double(held), 30.0);
        m.mediaPlay(-1);
        EXPECT_EQ(m.mediaGetState(), media::kStatePlaying);
        ASSERT_TRUE(waitFor([&] { return m.position() > held + 150; }, 5000));
        EXPECT_LT(m.position(), held + 1500) << "resumed, not restarted past the pause";
        // 0 plays from the beginning.
        m.mediaPause();
        m.mediaPlay(0);
        EXPECT_TRUE(waitFor([&] { return m.position() < held; }, 3000));
        m.mediaStop();
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
    });
}

TEST_F(MediaUnitTest, FailedOpenAfterAPlayingMediumNeverClaimsPlaying)
{
    ASSERT_TRUE(yztest::writeWav(path("tone.wav"), 2000));
    withUnit([&](MediaUnit& m, Window&) {
        ASSERT_TRUE(m.mediaOpen(path("tone.wav")));
        m.mediaPlay(-1);
        ASSERT_EQ(m.mediaGetState(), media::kStatePlaying);
        EXPECT_FALSE(m.mediaOpen(path("gone.wav")));
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
        m.mediaPlay(-1);
        pause(200);
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
    });
}

// The engine's error from a medium it turned down belongs to that medium: every open after it
// starts clean, so a good file after a bad one opens and plays.
TEST_F(MediaUnitTest, AGoodFileAfterOneTheEngineTurnedDownStillPlays)
{
    ASSERT_TRUE(yztest::writeWav(path("good.wav"), 1500));
    {
        QFile text(path("note.mp3"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is no sound at all\n");
        QFile empty(path("empty.wav"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    withUnit([&](MediaUnit& m, Window&) {
        for (const char* bad : {"note.mp3", "empty.wav", "note.mp3"}) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(m.mediaOpen(path(bad)));
            ASSERT_TRUE(m.mediaOpen(path("good.wav")));
            EXPECT_NEAR(double(m.mediaGetLength()), 1500.0, 100.0);
            m.mediaPlay(-1);
            EXPECT_EQ(m.mediaGetState(), media::kStatePlaying);
            EXPECT_TRUE(waitFor([&] { return m.position() > 0; }, 5000)) << "it really plays";
            EXPECT_EQ(m.mediaGetState(), media::kStatePlaying);
        }
    });
}

TEST_F(MediaUnitTest, FileVanishingWhilePlayingEndsQuietly)
{
    ASSERT_TRUE(yztest::writeWav(path("brief.wav"), 800));
    withUnit([&](MediaUnit& m, Window&) {
        ASSERT_TRUE(m.mediaOpen(path("brief.wav")));
        m.mediaPlay(-1);
        ASSERT_TRUE(QFile::remove(path("brief.wav")));
        EXPECT_TRUE(waitFor([&] { return m.mediaGetState() == media::kStateStopped; }, 6000));
        EXPECT_FALSE(m.mediaOpen(path("brief.wav")));
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
    });
}

TEST_F(MediaUnitTest, HeaderOnlyWavIsAnsweredWithoutHanging)
{
    ASSERT_TRUE(yztest::writeWav(path("silence.wav"), 0));
    withUnit([&](MediaUnit& m, Window&) {
        if (m.mediaOpen(path("silence.wav"))) {
            EXPECT_EQ(m.mediaGetLength(), 0);
            m.mediaPlay(-1);
            EXPECT_TRUE(waitFor([&] { return m.mediaGetState() == media::kStateStopped; }, 6000));
        } else {
            EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
        }
    });
}

TEST_F(MediaUnitTest, VideoGoesIntoTheHostOrIntoAWindowOfItsOwn)
{
    if (!yztest::writeMjpegAvi(path("clip.avi")))
        GTEST_SKIP() << "gst-launch-1.0 could not make the clip";
    withUnit([&](MediaUnit& m, Window& w) {
        QWidget* host = w.unit(kArea).widget();
        m.mediaSetVideoWindow(host);
        ASSERT_TRUE(m.mediaOpen(path("clip.avi")));
        EXPECT_EQ(m.mediaHasVideo(), 1);
        m.mediaPlay(-1);
        // The picture's widget comes from the module: this test links no Qt Multimedia.
        auto shownIn = [](QWidget* parent) {
            for (QWidget* v : parent->findChildren<QWidget*>())
                if (v->inherits("QVideoWidget") && v->isVisible())
                    return true;
            return false;
        };
        auto ownWindowShown = [] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->inherits("QVideoWidget") && t->isVisible())
                    return true;
            return false;
        };
        EXPECT_TRUE(shownIn(host));
        EXPECT_FALSE(ownWindowShown());
        m.mediaSetVideoWindow(nullptr);
        EXPECT_FALSE(shownIn(host));
        // The window shows once the caller's step is over.
        EXPECT_TRUE(waitFor(ownWindowShown, 5000));
        m.mediaClose();
        EXPECT_FALSE(ownWindowShown());
    });
}

// The same checks stand in front of any engine: a fake one never hears of a refused path.
TEST_F(MediaUnitTest, RefusedPathsNeverReachTheEngine)
{
    auto lib = std::make_shared<media::FakeMediaLibrary>();
    lib->install();
    QFile ok(path("ok.wav"));
    ASSERT_TRUE(ok.open(QIODevice::WriteOnly));
    ok.close();
    lib->media[path("ok.wav")] = {true, 1234, true};
    const QStringList refused = refusedPaths(dir.path());
    for (const QString& p : refused)
        lib->media[p] = {true, 1, false}; // the engine would take each of them
    withUnit([&](MediaUnit& m, Window&) {
        for (const QString& p : refused)
            EXPECT_FALSE(m.mediaOpen(p)) << p.toStdString();
        EXPECT_TRUE(lib->calls.filter("open").isEmpty()) << lib->calls.join(", ").toStdString();
        ASSERT_TRUE(m.mediaOpen(path("ok.wav")));
        EXPECT_EQ(m.mediaGetLength(), 1234);
        EXPECT_EQ(m.mediaHasVideo(), 1);
        m.mediaPlay(-1);
        EXPECT_EQ(m.mediaGetState(), media::kStatePlaying);
        lib->finishTrack();
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
    });
}

// Whether a library of that file name is mapped into this process.
bool mapped(const char* fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fileName);
}

// Qt Multimedia comes with the first medium opened, not with the unit: a window that never plays
// loads none of it.
TEST_F(MediaUnitTest, TheModuleIsLoadedWithTheFirstOpen)
{
    if (mapped(media::kMultimediaModuleFile))
        GTEST_SKIP() << "the module was loaded before in this process";
    ASSERT_TRUE(yztest::writeWav(path("tone.wav"), 300));
    withUnit([&](MediaUnit& m, Window& w) {
        m.mediaSetVideoWindow(w.unit(kArea).widget());
        for (const char* library : {media::kMultimediaModuleFile, "libQt6Multimedia"})
            EXPECT_FALSE(mapped(library)) << library;
        ASSERT_TRUE(m.mediaOpen(path("tone.wav")));
        for (const char* library : {media::kMultimediaModuleFile, "libQt6Multimedia"})
            EXPECT_TRUE(mapped(library)) << library;
    });
}

// A run folder without the module (one laid out by an older script, say): every medium is turned
// down as a file the engine cannot play and nothing counts as loaded, whatever is asked of the
// unit; the next try with the module's folder loads it.
TEST_F(MediaUnitTest, WithoutTheModuleEveryMediumIsTurnedDown)
{
    ASSERT_TRUE(yztest::writeWav(path("tone.wav"), 300));
    QTemporaryDir empty;
    media::setMultimediaModuleFolder(empty.path());
    QString error;
    if (media::loadMultimediaModule(&error))
        GTEST_SKIP() << "the module was loaded before in this process";
    EXPECT_TRUE(error.contains(QLatin1String(media::kMultimediaModuleFile))) << error.toStdString();
    withUnit([&](MediaUnit& m, Window& w) {
        m.mediaSetVideoWindow(w.unit(kArea).widget());
        EXPECT_FALSE(m.mediaOpen(path("tone.wav")));
        m.mediaPlay(0);
        m.mediaPause();
        m.mediaPlay(-1);
        EXPECT_EQ(m.mediaGetState(), media::kStateStopped);
        EXPECT_EQ(m.mediaGetLength(), 0);
        EXPECT_EQ(m.mediaHasVideo(), 0);
        EXPECT_FALSE(m.loaded());
        m.mediaStop();
        m.mediaClose();
    });
    media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    withUnit([&](MediaUnit& m, Window&) { EXPECT_TRUE(m.mediaOpen(path("tone.wav"))); });
}

} // namespace
