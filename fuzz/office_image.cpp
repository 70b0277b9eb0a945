// The office byte image "YZDOC", versions 1 and 2, loaded as the notebook loads a document from
// the store or a backup: into a unit without a view.
//
// Promises checked (office/unit.h, office/codec.h, office/html_cost.h): a loaded image, damaged
// or not, reads back byte for byte; the canonical image of a document that loaded loads again
// and gives the same canonical image (one document has one image); the count of an HTML part
// of a loaded image (its header, footer or version 1 body) is never below what Qt builds of it
// in frames, list lengths and table cells.
#include "fuzzcheck.h"

#include "office/codec.h"
#include "office/html_cost.h"
#include "office/unit.h"

#include <QApplication>
#include <QTextFrame>
#include <QTextTable>

#include <cstdint>
#include <memory>

using namespace yz::office;

namespace {

// What the cells of the frame's tables cost without their text.
qint64 cellsWork(const QTextFrame* frame, int depth)
{
    qint64 work = 0;
    for (const QTextFrame* child : frame->childFrames()) {
        const auto* table = qobject_cast<const QTextTable*>(child);
        if (table)
            work += qint64(table->rows()) * table->columns() * kCellWork * depthWeight(depth + 1);
        work += cellsWork(child, table ? depth + 1 : depth);
    }
    return work;
}

void checkHtmlCount(const QString& html)
{
    if (html.isEmpty())
        return;
    OfficeTextDocument doc(std::make_shared<ResourceStore>());
    doc.setHtml(html);
    const LayoutCost built = layoutCost(&doc);
    const LayoutCost counted = htmlLayoutCost(html, qint64(1) << 60);
    FUZZ_CHECK(counted.frames >= built.frames, "an HTML part has no more frames than counted");
    FUZZ_CHECK(counted.listSquares >= built.listSquares, "an HTML part's lists are no longer than counted");
    FUZZ_CHECK(counted.tableWork >= cellsWork(doc.rootFrame(), 0), "an HTML part has no more cells than counted");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    OfficeUnit unit(false);
    const bool ok = unit.loadDocumentBytes(bytes);
    FUZZ_CHECK(unit.documentBytes() == bytes, "a loaded image reads back byte for byte");
    if (!ok)
        return 0;
    const QByteArray canonical = unit.canonicalBytes();
    OfficeUnit again(false);
    FUZZ_CHECK(again.loadDocumentBytes(canonical), "the canonical image of a loaded document loads");
    FUZZ_CHECK(again.canonicalBytes() == canonical, "one document has one image");

    DocImage img;
    ResourceStore store;
    if (parseImage(bytes, img, store)) {
        checkHtmlCount(img.headerHtml);
        checkHtmlCount(img.footerHtml);
        checkHtmlCount(img.bodyHtml);
    }
    return 0;
}
