// What the first medium played costs now that Qt Multimedia is a module loaded on first use
// rather than a library of the program: in fresh processes, the module's load (which the program
// paid at every start before), then the first open-to-playing of a short WAV (GStreamer's own
// start, paid on first play either way) and the second. This program links no Qt Multimedia, as
// yzbox does not.
//
//   media_first_play_bench [processes]   (default 7; medians over the processes)
#include "playing.h"
#include "wavfile.h"

#include "gui/runtime.h"
#include "gui/testdriver/driver.h"
#include "gui/window.h"
#include "media/mediaunit.h"
#include "media/multimedialoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace yz;

using media::bench::openToPlaying;
using media::bench::waitFor;

// One fresh process: prints "load first second" in milliseconds.
int child(int argc, char** argv)
{
    QApplication app(argc, argv);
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
        media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
        QElapsedTimer t;
        t.start();
        QString error;
        if (!media::loadMultimediaModule(&error)) {
            std::printf("no module: %s\n", qPrintable(error));
            return;
        }
        const double load = double(t.nsecsElapsed()) / 1e6;
        const double first = openToPlaying(*m, file);
        const double second = openToPlaying(*m, file);
        std::printf("%.2f %.2f %.2f\n", load, first, second);
    });
    return h.run("BenchHost");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "child") == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> load, first, second;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child")});
        if (!p.waitForFinished(60000))
            return 1;
        double a = 0, b = 0, c = 0;
        const QByteArray out = p.readAllStandardOutput().trimmed().split('\n').last();
        if (std::sscanf(out.constData(), "%lf %lf %lf", &a, &b, &c) != 3 || b < 0 || c < 0) {
            std::printf("process %d: %s\n", i, out.constData());
            continue;
        }
        std::printf("process %d: module load %8.2f ms  first open-to-playing %8.2f ms  second %8.2f ms\n", i, a, b, c);
        load.push_back(a);
        first.push_back(b);
        second.push_back(c);
    }
    std::printf("medians over %zu processes: module load %.2f ms, first open-to-playing %.2f ms, second %.2f ms\n",
        load.size(), median(load), median(first), median(second));
    return load.empty() ? 1 : 0;
}
