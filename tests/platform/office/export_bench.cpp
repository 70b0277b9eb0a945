// Page export and printing of a 100-page document with 20 pictures, each beside the plain Qt
// road in the same run, taken in turns: time (median of the iterations) and the growth of peak
// resident memory.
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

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

// Runs `f`; its time in ms and how far it raised the peak resident memory, in MiB.
struct Measure {
    double ms = 0, peakMiB = 0;
};
template <typename F> Measure measure(F&& f)
{
    restartPeakCount();
    const qint64 before = peakResidentKiB();
    QElapsedTimer t;
    t.start();
    f();
    Measure m;
    m.ms = t.nsecsElapsed() / 1e6;
    m.peakMiB = double(peakResidentKiB() - before) / 1024.0;
    return m;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Medians of the iterations: the machine is shared, and one slow iteration should not move
// a figure.
struct Totals {
    std::vector<double> ours, raw, ratio;
    double oursPeak = 0, rawPeak = 0;
    void add(const Measure& o, const Measure& r)
    {
        ours.push_back(o.ms);
        raw.push_back(r.ms);
        ratio.push_back(o.ms / r.ms);
        oursPeak = std::max(oursPeak, o.peakMiB);
        rawPeak = std::max(rawPeak, r.peakMiB);
    }
    void report(benchmark::State& s) const
    {
        s.counters["ours_ms"] = median(ours);
        s.counters["raw_ms"] = median(raw);
        s.counters["ratio"] = median(ratio);
        s.counters["ours_peak_MiB"] = oursPeak;
        s.counters["raw_peak_MiB"] = rawPeak;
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
    auto runOurs = [&] {
        return measure([&] { benchmark::DoNotOptimize(u.savePagesAsPicture(ours, kPages, 100, false)); });
    };
    auto runRaw = [&] { return measure([&] { benchmark::DoNotOptimize(rawExport(u, raw)); }); };
    // Both once before timing: the pictures are decoded into the document's store by whichever
    // draws them first, and the other would find them ready.
    runOurs();
    runRaw();
    for (auto _ : s) {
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
BENCHMARK(BM_PageExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
    runOurs(); // see BM_PageExport
    runRaw();
    for (auto _ : s) {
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
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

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
