// Figures of the office unit where a user waits, each beside the old code path
// or the raw library floor, measured in the same iteration one after the other:
// - a 5.6 MB text document: save after a small edit, and open (load its image
//   into a unit with and without a view);
// - a 100-page document with 20 pictures: parse and serialise;
// - growth with the page count; page count and page export;
// - the largest header, footer and version 1 body the reader takes in each costly shape, and
//   the refusal of one step past each and of sizes that took Qt's import minutes;
// - heavy pictures: large pictures shown small, the largest picture sets the reader takes (load,
//   page count and first page, with the peak memory), and one step past each refused.
// The main time column is ours (mean); the counters give both sides in ms and ours/theirs as
// medians of the iterations.
#include "helpers.h"
#include "office/body_codec.h"
#include "office/codec.h"
#include "office/renderer.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <random>
#include <thread>
#include <vector>
#include <zlib.h>

using namespace yz::office;
using namespace yz::office::test;

namespace {

// ---- the old code paths, kept here to compare with ----------------------------------

// Serialising used to export the body HTML, import it into a scratch document
// and export it again (Qt adds its own defaults on import), then pack the whole
// payload, pictures included, in one zlib stream.
QByteArray oldCanonicalBytes(const OfficeUnit& u)
{
    OfficeTextDocument scratch(u.store());
    scratch.setHtml(u.body()->toHtml());
    DocImage img;
    img.page = u.pageSetup();
    img.bodyHtml = scratch.toHtml();
    img.headerHtml = u.headerHtml();
    img.footerHtml = u.footerHtml();
    img.watermark = u.watermark();
    img.background = u.background();
    for (const QString& n : referencedResources(u.body()))
        img.resources.insert(n, u.store()->bytes(n));
    return serializeImage(img); // an image given as HTML is written the old way
}

QByteArray inflateAll(const char* p, qsizetype n, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    uLongf len = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(p), uLong(n));
    return out;
}

// Loading used to inflate the whole payload, hash every picture with Qt's
// SHA-256 and decode it in full, then import the body HTML.
bool oldLoad(const QByteArray& image, OfficeTextDocument& doc)
{
    const QByteArray payload =
        inflateAll(image.constData() + 14, image.size() - 14, qFromLittleEndian<quint32>(image.constData() + 10));
    qsizetype pos = 0;
    auto u32 = [&](qsizetype at) { return qsizetype(qFromLittleEndian<quint32>(payload.constData() + at)); };
    bool ok = true;
    while (pos + 8 <= payload.size()) {
        const QByteArray tag = payload.mid(pos, 4);
        const QByteArray data = payload.mid(pos + 8, u32(pos + 4));
        pos += 8 + data.size();
        if (tag == "BODY") {
            doc.setHtml(QString::fromUtf8(data));
        } else if (tag == "RSRC") {
            const qsizetype n = qFromLittleEndian<quint32>(data.constData());
            const QString name = QString::fromUtf8(data.mid(4, n));
            QByteArray bytes = data.mid(8 + n);
            const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            QBuffer buf(&bytes);
            buf.open(QIODevice::ReadOnly);
            QImageReader reader(&buf);
            ok = ok && !reader.read().isNull() && name.contains(QString::fromLatin1(hash));
        }
    }
    clampLayoutValues(&doc);
    return ok && allPicturesKnown(&doc, *doc.store()) && withinLayoutLimits(&doc);
}

// What an image of either version packs with zlib (its text part; the whole payload of a
// version 1 image), inflated.
QByteArray inflatedPart(const QByteArray& image)
{
    const quint16 version = qFromLittleEndian<quint16>(image.constData() + 6);
    const qsizetype size = qFromLittleEndian<quint32>(image.constData() + 10);
    return version == 1 ? inflateAll(image.constData() + 14, image.size() - 14, size)
                        : inflateAll(image.constData() + 18, qFromLittleEndian<quint32>(image.constData() + 14), size);
}

// Raw floor of a parse: inflating what the image packs, and Qt's import of the body into a new
// document that takes the place of the one shown (which goes, as an editor's does on a load).
double parseFloorMs(const QByteArray& image, const QString& bodyHtml, const ResourceStorePtr& store,
    std::unique_ptr<OfficeTextDocument>& shown)
{
    QElapsedTimer t;
    t.start();
    const QByteArray payload = inflatedPart(image);
    benchmark::DoNotOptimize(payload.constData());
    auto doc = std::make_unique<OfficeTextDocument>(store);
    doc->setHtml(bodyHtml);
    shown = std::move(doc);
    return double(t.nsecsElapsed()) / 1e6;
}

// Floor of a serialise: the parts written one after another, unpacked. With
// `body` null the body's bytes are taken as given; else they are written from it.
double writeFloorMs(const QTextDocument* doc, QByteArray body, const QList<QByteArray>& pictures)
{
    QElapsedTimer t;
    t.start();
    if (doc)
        body = encodeBody(doc);
    qsizetype size = body.size();
    for (const QByteArray& p : pictures)
        size += p.size();
    QByteArray out;
    out.reserve(size);
    out.append(body);
    for (const QByteArray& p : pictures)
        out.append(p);
    benchmark::DoNotOptimize(out.constData());
    return t.nsecsElapsed() / 1e6;
}

template <typename F> double timeMs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// A small edit that keeps the size: a letter typed at the start, or taken away again.
void smallEdit(OfficeUnit& u, int i)
{
    QTextCursor c(u.body());
    if (i % 2 == 0) {
        c.insertText(QStringLiteral("x"));
    } else {
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Ours beside theirs, iteration by iteration; reported as medians (the machine is shared, and a
// slow iteration on either side should not move a figure), the ratio as the median of the
// iterations' ratios.
struct Pair {
    std::vector<double> ours, theirs, ratio;
    void add(double o, double t)
    {
        ours.push_back(o);
        theirs.push_back(t);
        ratio.push_back(o / t);
    }
    void report(benchmark::State& s, const char* theirName)
    {
        s.counters["ours_ms"] = median(ours);
        s.counters[theirName] = median(theirs);
        s.counters["ratio"] = median(ratio);
    }
};

// ---- documents --------------------------------------------------------------------

// The 5.6 MB text document the notebook benchmark saves: random letters, 80 to a line.
OfficeUnit& bigText()
{
    static OfficeUnit* u = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> letter('a', 'z');
        QString text;
        QByteArray image;
        while (image.size() < 5 * 1024 * 1024) {
            for (int i = 0; i < 1 << 20; ++i)
                text.append(QChar(i % 80 == 79 ? '\n' : char(letter(rng))));
            OfficeUnit probe(false);
            probe.insertText(text);
            image = probe.documentBytes();
        }
        auto* unit = new OfficeUnit(false);
        unit->loadDocumentBytes(image);
        return unit;
    }();
    return *u;
}

OfficeUnit& withPictures(int pages)
{
    static std::map<int, OfficeUnit*> units;
    OfficeUnit*& u = units[pages];
    if (!u) {
        u = new OfficeUnit(false);
        fillLongDocument(*u, pages, pages / 5);
    }
    return *u;
}

// ---- 5.6 MB text ------------------------------------------------------------------

void BM_BigTextEditThenSave(benchmark::State& s)
{
    OfficeUnit& u = bigText();
    Pair p;
    int i = 0;
    for (auto _ : s) {
        smallEdit(u, i++);
        const double old = timeMs([&] { benchmark::DoNotOptimize(oldCanonicalBytes(u).constData()); });
        smallEdit(u, i++);
        const double ours = timeMs([&] { benchmark::DoNotOptimize(u.documentBytes().constData()); });
        p.add(ours, old);
        s.SetIterationTime(ours / 1000);
    }
    s.counters["image_MB"] = double(u.documentBytes().size()) / (1024.0 * 1024.0);
    p.report(s, "old_ms");
}
BENCHMARK(BM_BigTextEditThenSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BigTextOpen(benchmark::State& s)
{
    const QByteArray ours = bigText().canonicalBytes();
    const QByteArray old = oldCanonicalBytes(bigText());
    OfficeUnit target(s.range(0) != 0);
    Pair p;
    for (auto _ : s) {
        const double o = timeMs([&] { benchmark::DoNotOptimize(target.loadDocumentBytes(old)); });
        const double n = timeMs([&] { benchmark::DoNotOptimize(target.loadDocumentBytes(ours)); });
        p.add(n, o);
        s.SetIterationTime(n / 1000);
    }
    p.report(s, "old_ms");
}
BENCHMARK(BM_BigTextOpen)
    ->ArgName("view")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// ---- 100 pages, 20 pictures ---------------------------------------------------------

// Opening a document in the editor: its unit, already showing one of the same size, loads the
// image; the floor imports the body into a document that replaces one of the same size.
void BM_PicturesParse(benchmark::State& s)
{
    OfficeUnit& u = withPictures(int(s.range(0)));
    const QByteArray bytes = u.canonicalBytes();
    const QString html = u.body()->toHtml();
    Pair floor;
    double old = 0, oldFloor = 0;
    const QByteArray oldBytes = oldCanonicalBytes(u);
    OfficeUnit editor(false);
    editor.loadDocumentBytes(bytes);
    std::unique_ptr<OfficeTextDocument> floorShown, oldShown;
    parseFloorMs(bytes, html, u.store(), floorShown);
    parseFloorMs(oldBytes, html, u.store(), oldShown);
    bool floorFirst = true;
    for (auto _ : s) {
        old += timeMs([&] {
            OfficeTextDocument doc(u.store());
            benchmark::DoNotOptimize(oldLoad(oldBytes, doc));
        });
        oldFloor += parseFloorMs(oldBytes, html, u.store(), oldShown);
        // Which of the two goes first alternates, so neither gains from the other's warm caches.
        double theirs = 0;
        if (floorFirst)
            theirs = parseFloorMs(bytes, html, u.store(), floorShown);
        const double ours = timeMs([&] { benchmark::DoNotOptimize(editor.loadDocumentBytes(bytes)); });
        if (!floorFirst)
            theirs = parseFloorMs(bytes, html, u.store(), floorShown);
        floorFirst = !floorFirst;
        floor.add(ours, theirs);
        s.SetIterationTime(ours / 1000);
    }
    floor.report(s, "floor_ms");
    s.counters["old_ms"] = old / double(s.iterations());
    // The floor with the old image, whose pictures were inside the zlib stream.
    s.counters["floor_old_ms"] = oldFloor / double(s.iterations());
}
BENCHMARK(BM_PicturesParse)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_PicturesSerialise(benchmark::State& s)
{
    OfficeUnit& u = withPictures(int(s.range(0)));
    const QByteArray body = u.body()->toHtml().toUtf8();
    QList<QByteArray> pictures;
    for (const QString& n : referencedResources(u.body()))
        pictures << u.store()->bytes(n);
    Pair floor;
    double old = 0, copyOnly = 0;
    int i = 0;
    for (auto _ : s) {
        smallEdit(u, i++);
        old += timeMs([&] { benchmark::DoNotOptimize(oldCanonicalBytes(u).constData()); });
        copyOnly += writeFloorMs(nullptr, body, pictures);
        smallEdit(u, i++);
        double theirs = 0;
        if (i % 4 == 0)
            theirs = writeFloorMs(u.body(), {}, pictures);
        const double ours = timeMs([&] { benchmark::DoNotOptimize(u.canonicalBytes().constData()); });
        if (i % 4 != 0)
            theirs = writeFloorMs(u.body(), {}, pictures);
        floor.add(ours, theirs);
        s.SetIterationTime(ours / 1000);
    }
    floor.report(s, "floor_ms");
    s.counters["old_ms"] = old / double(s.iterations());
    // Only copying parts already written (the body as HTML bytes made beforehand).
    s.counters["copy_only_ms"] = copyOnly / double(s.iterations());
    s.counters["image_MB"] = double(u.canonicalBytes().size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PicturesSerialise)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// ---- pages ------------------------------------------------------------------------

void BM_PageCount(benchmark::State& s)
{
    OfficeUnit& u = withPictures(100);
    int n = 0;
    for (auto _ : s)
        n = u.pageCount();
    s.counters["pages"] = n;
}
BENCHMARK(BM_PageCount)->Unit(benchmark::kMillisecond);

void BM_PageExportBmp(benchmark::State& s)
{
    OfficeUnit& u = withPictures(100);
    QTemporaryDir tmp;
    const int n = u.pageCount();
    for (auto _ : s)
        if (!u.savePagesAsPicture(tmp.path() + "/all.bmp", n, 100, false))
            s.SkipWithError("export failed");
}
BENCHMARK(BM_PageExportBmp)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- heavy HTML parts -------------------------------------------------------------------

// Opening the largest of each shape in the editor: load, page count and first page drawn (ours),
// beside the floor: Qt alone importing the same HTML into a bare document, laid out at the page
// and its first page drawn. peak_MB is the process's resident high-water mark over ours.
double bareOpenMs(const QByteArray& image)
{
    static const PageRenderer r(DocumentParts{}); // the page of these images
    QElapsedTimer t;
    t.start();
    DocImage img;
    ResourceStore pictures;
    parseImage(image, img, pictures);
    auto bare = [&](const QString& html, qreal width) {
        auto doc = std::make_unique<QTextDocument>();
        doc->setHtml(html);
        doc->setDocumentMargin(0);
        doc->setPageSize(QSizeF(width, r.bodyRect().height()));
        return doc;
    };
    QImage page(r.pageSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    std::unique_ptr<QTextDocument> body;
    if (img.version == 1) {
        body = bare(img.bodyHtml, r.bodyRect().width());
    } else {
        body = std::make_unique<QTextDocument>();
        decodeBody(img.body, body.get());
        body->setPageSize(r.bodyRect().size());
    }
    benchmark::DoNotOptimize(body->pageCount());
    body->drawContents(&p, QRectF(QPointF(0, 0), r.bodyRect().size()));
    for (const QString& band : {img.headerHtml, img.footerHtml})
        if (!band.isEmpty())
            bare(band, r.bodyRect().width())->drawContents(&p);
    return t.nsecsElapsed() / 1e6;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The last case is the first one's table as a current body, written from it: what the table
// costs whatever form it comes in.
QByteArray heavyImage(size_t shape)
{
    const auto& shapes = largestHtmlShapes();
    if (shape < shapes.size())
        return shapes[shape].image(0);
    OfficeUnit u(false);
    u.loadDocumentBytes(shapes.front().image(0));
    return u.canonicalBytes();
}

void BM_HeavyHtmlOpens(benchmark::State& s)
{
    const size_t index = size_t(s.range(0));
    s.SetLabel(index < largestHtmlShapes().size() ? largestHtmlShapes()[index].name : "version_2_body_table");
    const QByteArray image = heavyImage(index);
    OfficeUnit editor(true);
    std::vector<double> load, pages, first, cpu;
    Pair total;
    double peakMiB = 0;
    for (auto _ : s) {
        const double floor = bareOpenMs(image);
        restartPeakCount();
        const double cpuBefore = threadCpuMs();
        double l = 0, c = 0, f = 0;
        l = timeMs([&] {
            if (!editor.loadDocumentBytes(image))
                s.SkipWithError("refused");
        });
        c = timeMs([&] { benchmark::DoNotOptimize(editor.pageCount()); });
        f = timeMs([&] { benchmark::DoNotOptimize(PageRenderer(editor.parts()).renderPage(0).constBits()); });
        cpu.push_back(threadCpuMs() - cpuBefore);
        peakMiB = std::max(peakMiB, peakResidentKiB() / 1024.0);
        load.push_back(l);
        pages.push_back(c);
        first.push_back(f);
        total.add(l + c + f, floor);
        s.SetIterationTime((l + c + f) / 1000);
    }
    s.counters["load_ms"] = median(load);
    s.counters["pages_ms"] = median(pages);
    s.counters["first_page_ms"] = median(first);
    s.counters["ours_cpu_ms"] = median(cpu); // on a loaded machine, nearer to what a quiet one takes
    total.report(s, "floor_ms");
    s.counters["peak_MB"] = peakMiB;
}
BENCHMARK(BM_HeavyHtmlOpens)
    ->ArgName("shape")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Refusing one step past each, and the sizes that took Qt's import minutes and a gigabyte, beside
// the floor: inflating the image's text part, the least any reader does to see its HTML.
double inflateMs(const QByteArray& image)
{
    QElapsedTimer t;
    t.start();
    const QByteArray text = inflatedPart(image);
    benchmark::DoNotOptimize(text.constData());
    return t.nsecsElapsed() / 1e6;
}

const std::vector<std::pair<const char*, std::function<QByteArray()>>>& refusedShapes()
{
    static const std::vector<std::pair<const char*, std::function<QByteArray()>>> shapes = [] {
        std::vector<std::pair<const char*, std::function<QByteArray()>>> v;
        for (const HtmlShape& shape : largestHtmlShapes())
            v.emplace_back(shape.name, [&shape] { return shape.image(1); });
        v.emplace_back("version_1_body_table_1000x1000", [] { return version1Image(htmlTable(1000, 1000)); });
        v.emplace_back("version_1_body_list_200000", [] { return version1Image(htmlList(200000)); });
        v.emplace_back("header_list_20000", [] { return imageWithBands(htmlList(20000), {}); });
        return v;
    }();
    return shapes;
}

void BM_HeavyHtmlRefused(benchmark::State& s)
{
    const auto& shape = refusedShapes().at(size_t(s.range(0)));
    s.SetLabel(shape.first);
    const QByteArray image = shape.second();
    OfficeUnit editor(true);
    Pair p;
    double peakMiB = 0;
    for (auto _ : s) {
        const double floor = inflateMs(image);
        restartPeakCount();
        const double ours = timeMs([&] {
            if (editor.loadDocumentBytes(image) || editor.documentBytes() != image)
                s.SkipWithError("not refused as damaged");
        });
        peakMiB = std::max(peakMiB, peakResidentKiB() / 1024.0);
        p.add(ours, floor);
        s.SetIterationTime(ours / 1000);
    }
    p.report(s, "floor_ms");
    s.counters["peak_MB"] = peakMiB;
    s.counters["image_MB"] = image.size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_HeavyHtmlRefused)
    ->ArgName("shape")
    ->DenseRange(0, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// ---- heavy pictures ---------------------------------------------------------------------

struct PictureShape {
    const char* name;
    std::function<QList<ShownPicture>(int step)> pictures; // step 0: the largest accepted
};

// Fifteen pictures of 8000 x 8000 (about 3 MB each), each shown 20 x 20.
QList<ShownPicture> fifteenShownSmall(const QByteArray& picture, int step)
{
    QList<ShownPicture> out;
    for (int i = 0; i < 15 + step; ++i)
        out.append({distinctCopy(picture, i), {20, 20}});
    return out;
}

QList<ShownPicture> fifteenPngShownSmall(int step)
{
    static const QByteArray png = largePicture({8000, 8000}, QColor(200, 40, 40), QColor(40, 40, 200), 0.005);
    return fifteenShownSmall(png, step);
}

QList<ShownPicture> fifteenJpegShownSmall(int step)
{
    static const QByteArray jpeg = largePicture({8000, 8000}, QColor(200, 40, 40), QColor(40, 40, 200), 0.1, "jpg");
    return fifteenShownSmall(jpeg, step);
}

const PictureShape kPictureShapes[] = {
    {"fifteen_8000px_png_shown_20px", fifteenPngShownSmall},
    {"fifteen_8000px_jpeg_shown_20px", fifteenJpegShownSmall},
    {"largest_picture_at_its_size", largestPictureAtItsSize},
    {"one_picture_at_many_sizes", oneSourceAtManySizes},
};

// The pictures the first page of `image` shows, each picture and size once (the body holds one
// picture per position, from 0 on).
QList<ShownPicture> onTheFirstPage(const QList<ShownPicture>& pictures, const QByteArray& image)
{
    OfficeUnit u(false);
    u.loadDocumentBytes(image);
    const PageRenderer r(u.parts());
    QList<ShownPicture> out;
    for (int i = 0; i < pictures.size(); ++i) {
        const bool seen = std::any_of(out.cbegin(), out.cend(),
            [&](const ShownPicture& p) { return p.bytes == pictures[i].bytes && p.shown == pictures[i].shown; });
        if (r.pageOfPosition(i) == 0 && !seen)
            out.append(pictures[i]);
    }
    return out;
}

// The cheapest road to the first page's pictures: each decoded at its shown size by Qt's reader,
// on as many threads as the office unit uses.
double decodeFloorMs(const QList<ShownPicture>& pictures)
{
    QElapsedTimer t;
    t.start();
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < pictures.size();) {
            QByteArray bytes = pictures[i].bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::ReadOnly);
            QImageReader reader(&buf);
            reader.setAllocationLimit(1024);
            reader.setScaledSize(pictures[i].shown);
            benchmark::DoNotOptimize(reader.read().constBits());
        }
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < std::min<qsizetype>(pictures.size(), QThread::idealThreadCount()); ++k)
        threads.emplace_back(work);
    work();
    for (std::thread& th : threads)
        th.join();
    return t.nsecsElapsed() / 1e6;
}

// Opening in the editor: load, page count and the first page drawn (as print, preview and export
// start), each time in a new unit; beside the floor, in alternating order. The peak memory is the
// process's (the image itself included), since a reset just before.
void BM_HeavyPictures(benchmark::State& s)
{
    const PictureShape& shape = kPictureShapes[s.range(0)];
    const QByteArray image = picturesImage(shape.pictures(0));
    const QList<ShownPicture> pictures = onTheFirstPage(shape.pictures(0), image);
    Pair floor;
    std::vector<double> load, count, draw;
    qint64 peak = 0;
    bool floorFirst = true;
    for (auto _ : s) {
        double theirs = floorFirst ? decodeFloorMs(pictures) : 0;
        restartPeakCount();
        QElapsedTimer t;
        t.start();
        {
            OfficeUnit u(true);
            if (!u.loadDocumentBytes(image))
                s.SkipWithError("refused");
            load.push_back(t.nsecsElapsed() / 1e6);
            benchmark::DoNotOptimize(u.pageCount());
            count.push_back(t.nsecsElapsed() / 1e6 - load.back());
            benchmark::DoNotOptimize(PageRenderer(u.parts()).renderPage(0).constBits());
            draw.push_back(t.nsecsElapsed() / 1e6 - load.back() - count.back());
        }
        const double ours = load.back() + count.back() + draw.back();
        peak = std::max(peak, peakResidentKiB() * 1024);
        if (!floorFirst)
            theirs = decodeFloorMs(pictures);
        floorFirst = !floorFirst;
        floor.add(ours, theirs);
        s.SetIterationTime(ours / 1000);
    }
    floor.report(s, "floor_ms");
    s.counters["load_ms"] = median(load);
    s.counters["pages_ms"] = median(count);
    s.counters["first_page_ms"] = median(draw);
    s.counters["peak_MB"] = double(peak) / (1024.0 * 1024.0);
    s.counters["image_MB"] = double(image.size()) / (1024.0 * 1024.0);
    s.SetLabel(shape.name);
}
BENCHMARK(BM_HeavyPictures)
    ->ArgName("shape")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// One step past each: refused, and its bytes read back.
void BM_HeavyPicturesRefused(benchmark::State& s)
{
    const PictureShape& shape = kPictureShapes[s.range(0)];
    const QByteArray image = picturesImage(shape.pictures(1));
    std::vector<double> times;
    qint64 peak = 0;
    for (auto _ : s) {
        restartPeakCount();
        OfficeUnit u(true);
        const double ms = timeMs([&] {
            if (u.loadDocumentBytes(image))
                s.SkipWithError("accepted");
        });
        if (u.documentBytes() != image)
            s.SkipWithError("bytes not read back");
        times.push_back(ms);
        peak = std::max(peak, peakResidentKiB() * 1024);
        s.SetIterationTime(ms / 1000);
    }
    s.counters["refused_ms"] = median(times);
    s.counters["peak_MB"] = double(peak) / (1024.0 * 1024.0);
    s.SetLabel(shape.name);
}
BENCHMARK(BM_HeavyPicturesRefused)
    ->ArgName("shape")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
