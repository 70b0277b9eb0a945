// The office byte image "YZDOC", versions 1 and 2, loaded as the notebook loads a document from
// the store or a backup: into a unit without a view.
//
// Promises checked (office/unit.h, office/codec.h, office/html_cost.h): a loaded image, damaged
// or not, reads back byte for byte; the canonical image of a document that loaded loads again
// and gives the same canonical image (one document has one image); for the HTML Qt writes of
// an HTML part of a loaded image (its header, footer or version 1 body), as the editor saves a
// header or footer, the count of its tags is never below what Qt builds of it.
#include "fuzzcheck.h"

#include "office/codec.h"
#include "office/html_cost.h"
#include "office/unit.h"

#include <QApplication>

#include <cstdint>
#include <memory>

using namespace yz::office;

namespace {

void checkHtmlCount(const QString& html)
{
    if (html.isEmpty())
        return;
    const auto store = std::make_shared<ResourceStore>();
    OfficeTextDocument part(store);
    part.setHtml(html);
    const QString written = part.toHtml();
    OfficeTextDocument built(store);
    built.setHtml(written);
    FUZZ_CHECK(htmlLayoutCost(written, qint64(1) << 60).work() >= layoutCost(&built).work(),
        "the count of HTML Qt writes is never below what Qt builds of it");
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
