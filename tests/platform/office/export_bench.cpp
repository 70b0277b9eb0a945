// Page export and printing of a 100-page document with 20 pictures, each beside the plain Qt
// road in the same run, taken in turns: time and the growth of peak resident memory.
//   ours: savePagesAsPicture (streamed BMP) and printWithTextAtCursor (the notebook's print).
//   raw:  every page painted into one QImage written by QImageWriter; QTextDocument::print.
#include "helpers.h"
#include "office/renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace yz::office;
using namespace yz::office::test;

namespace {

constexpr int kPages = 100;
constexpr int kPictures = 20;

OfficeUnit& document()
{
    static OfficeUnit* u = [] {
        auto* unit = new OfficeUnit(false);
        fillLongDocument(*unit, kPages, kPictures);
        return unit;
    }();
    return *u;
}

qint64 peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Runs `f`; its time in ms and how far it raised the peak resident memory, in MiB.
struct Measure {
    double ms = 0, peakMiB = 0;
};
template <typename F> Measure measure(F&& f)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    const qint64 before = peakKiB();
    QElapsedTimer t;
    t.start();
    f();
    Measure m;
    m.ms = t.nsecsElapsed() / 1e6;
    m.peakMiB = double(peakKiB() - before) / 1024.0;
    return m;
}

struct Totals {
    Measure ours, raw;
    void add(const Measure& o, const Measure& r)
    {
        ours.ms += o.ms;
        raw.ms += r.ms;
        ours.peakMiB = std::max(ours.peakMiB, o.peakMiB);
        raw.peakMiB = std::max(raw.peakMiB, r.peakMiB);
    }
    void report(benchmark::State& s) const
    {
        const double n = double(s.iterations());
        s.counters["ours_ms"] = ours.ms / n;
        s.counters["raw_ms"] = raw.ms / n;
        s.counters["ratio"] = ours.ms / raw.ms;
        s.counters["ours_peak_MiB"] = ours.peakMiB;
        s.counters["raw_peak_MiB"] = raw.peakMiB;
    }
};

bool rawExport(const OfficeUnit& u, const QString& path)
{
    const PageRenderer r(u.parts());
    const int n = r.pageCount();
    const QSize page = r.pageSize();
    QImage all(page.width(), page.height() * n, QImage::Format_RGB32);
    all.fill(Qt::white);
    {
        QPainter p(&all);
        for (int i = 0; i < n; ++i) {
            p.save();
            p.translate(0, i * page.height());
            r.paintPage(&p, i);
            p.restore();
        }
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter w(&out, "bmp");
    return w.write(all) && out.commit();
}

void BM_PageExport(benchmark::State& s)
{
    OfficeUnit& u = document();
    QTemporaryDir tmp;
    const QString ours = tmp.filePath(QStringLiteral("ours.bmp")), raw = tmp.filePath(QStringLiteral("raw.bmp"));
    Totals t;
    int i = 0;
    for (auto _ : s) {
        auto runOurs = [&] {
            return measure([&] { benchmark::DoNotOptimize(u.savePagesAsPicture(ours, kPages, 100, false)); });
        };
        auto runRaw = [&] { return measure([&] { benchmark::DoNotOptimize(rawExport(u, raw)); }); };
        Measure o, r;
        if (i++ % 2 == 0) {
            o = runOurs();
            r = runRaw();
        } else {
            r = runRaw();
            o = runOurs();
        }
        t.add(o, r);
        s.SetIterationTime(o.ms / 1000);
    }
    t.report(s);
    s.counters["pages"] = u.pageCount();
    s.counters["file_MiB"] = double(QFile(ours).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PageExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

class PdfPrint : public PrintService {
public:
    QString output;
    bool askPrinter(QPrinter& p, QWidget*) override
    {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(output);
        return true;
    }
    void preview(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) override { }
};

void BM_PrintToPdf(benchmark::State& s)
{
    OfficeUnit& u = document();
    QTemporaryDir tmp;
    auto print = std::make_shared<PdfPrint>();
    print->output = tmp.filePath(QStringLiteral("ours.pdf"));
    setPrintService(print);
    const QString raw = tmp.filePath(QStringLiteral("raw.pdf"));
    Totals t;
    int i = 0;
    for (auto _ : s) {
        auto runOurs = [&] { return measure([&] { u.printWithTextAtCursor(QStringLiteral("\r\n"), true); }); };
        auto runRaw = [&] {
            return measure([&] {
                std::unique_ptr<QTextDocument> copy(u.body()->cloneContent());
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(raw);
                copy->print(&printer);
            });
        };
        Measure o, r;
        if (i++ % 2 == 0) {
            o = runOurs();
            r = runRaw();
        } else {
            r = runRaw();
            o = runOurs();
        }
        t.add(o, r);
        s.SetIterationTime(o.ms / 1000);
    }
    t.report(s);
    s.counters["pages"] = u.pageCount();
    s.counters["pdf_MiB"] = double(QFile(print->output).size()) / (1024.0 * 1024.0);
    setPrintService(nullptr);
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
