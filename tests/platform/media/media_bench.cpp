// Open-to-playing latency of a short WAV: the media unit's synchronous open and play against
// Qt Multimedia driven directly, in alternating rounds of one run. "Playing" is the first
// position past 0 (sound actually flowing), so both roads wait for the same thing. The unit's
// engine comes from the multimedia module the build puts beside yzbox; the first play with the
// module's load is media_first_play_bench.
#include "playing.h"
#include "wavfile.h"

#include "gui/runtime.h"
#include "gui/testdriver/driver.h"
#include "gui/window.h"
#include "media/mediaunit.h"
#include "media/multimedialoader.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace yz;

using media::bench::openToPlaying;
using media::bench::waitFor;

double raw(QMediaPlayer& p, const QString& file)
{
    QElapsedTimer t;
    t.start();
    p.setSource(QUrl::fromLocalFile(file));
    if (!waitFor([&] { return p.mediaStatus() == QMediaPlayer::LoadedMedia; }, 5000))
        return -1;
    p.play();
    if (!waitFor([&] { return p.position() > 0; }, 5000))
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    p.stop();
    p.setSource(QUrl());
    return ms;
}

void report(const char* name, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    std::printf("%-28s rounds %3zu  median %8.2f ms  mean %8.2f ms  min %8.2f  max %8.2f\n", name, v.size(),
        v[v.size() / 2], sum / double(v.size()), v.front(), v.back());
}

} // namespace

int main(int argc, char** argv)
{
    // The back end the module forces, for the raw player too (set before any media object).
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QTemporaryDir dir;
    const QString file = dir.filePath("tone.wav");
    yztest::writeWav(file, 1000);
    media::registerMediaUnitType();
    gui::WindowSpec s;
    s.name = "BenchHost";
    s.width = 100;
    s.height = 100;
    s.units = {gui::unitSpec("媒体播放1", media::kMediaUnitType, 0, 0, 0, 0)};
    gui::registerWindowType(s, [](gui::Window&) {});
    gui::test::Harness h(dir.path());
    h.afterStart([&](gui::test::Harness& hh) {
        media::MediaUnit* m = media::mediaUnit(hh.win("BenchHost").window(), "媒体播放1");
        QMediaPlayer player;
        QAudioOutput audio;
        player.setAudioOutput(&audio);
        // One warm-up round each: the first open loads GStreamer's plugins.
        openToPlaying(*m, file);
        raw(player, file);
        std::vector<double> a, b;
        for (int i = 0; i < rounds; ++i) {
            const double x = openToPlaying(*m, file);
            const double y = raw(player, file);
            if (x >= 0)
                a.push_back(x);
            if (y >= 0)
                b.push_back(y);
        }
        if (a.empty() || b.empty()) {
            std::printf("no round reached playing\n");
            return;
        }
        report("media unit open-to-playing", a);
        report("raw QMediaPlayer", b);
    });
    return h.run("BenchHost");
}
