// Serialise, parse, page count and page export of a 100-page document
// holding 20 pictures.
#include "helpers.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

OfficeUnit &bigDocument() {
    static OfficeUnit *u = [] {
        auto *unit = new OfficeUnit(false);
        fillLongDocument(*unit, 100, 20);
        return unit;
    }();
    return *u;
}

void BM_Serialise(benchmark::State &s) {
    OfficeUnit &u = bigDocument();
    qsizetype size = 0;
    for (auto _ : s) {
        const QByteArray b = u.canonicalBytes();
        size = b.size();
        benchmark::DoNotOptimize(b.constData());
    }
    s.counters["bytes"] = double(size);
}

void BM_Parse(benchmark::State &s) {
    const QByteArray bytes = bigDocument().canonicalBytes();
    for (auto _ : s) {
        OfficeUnit v(false);
        if (!v.loadDocumentBytes(bytes)) s.SkipWithError("load failed");
    }
}

void BM_PageCount(benchmark::State &s) {
    OfficeUnit &u = bigDocument();
    int n = 0;
    for (auto _ : s) n = u.pageCount();
    s.counters["pages"] = n;
}

void BM_PageExportBmp(benchmark::State &s) {
    OfficeUnit &u = bigDocument();
    QTemporaryDir tmp;
    const int n = u.pageCount();
    for (auto _ : s)
        if (!u.savePagesAsPicture(tmp.path() + "/all.bmp", n, 100, false)) s.SkipWithError("export failed");
}

BENCHMARK(BM_Serialise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageExportBmp)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
