// OfficeUnit: the document, its byte image, printing and pages, and the parts beside the body.
// The clipboard, pictures and embedded files, and tables have files of their own (unit_*.cpp).
#include "office/unit.h"

#include "office/bmp_writer.h"
#include "office/body_codec.h"
#include "office/codec.h"
#include "office/editor.h"
#include "office/html_cost.h"
#include "office/line_breaks.h"
#include "office/picture_file.h"
#include "office/pictures.h"
#include "office/renderer.h"

#include <QAbstractUndoItem>
#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace yz::office {

namespace {

constexpr qint64 kMaxExportImageBytes = 512ll * 1024 * 1024;

void collectNames(const QString& html, QSet<QString>& names)
{
    static const QRegularExpression re(QStringLiteral("yzres:[0-9a-f]{64}\\.[a-z]+"));
    for (auto it = re.globalMatch(html); it.hasNext();)
        names.insert(it.next().captured());
}

bool allWhite(const QImage& img)
{
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(row[x]) != 0 && (row[x] | 0xff000000u) != 0xffffffffu)
                return false;
    }
    return true;
}

// Qt's HTML import adds a few defaults of its own (link colours, table
// margins), so an export is stable only after one import: images are written
// in that settled form.
QString settledHtml(const QString& html, const ResourceStorePtr& store)
{
    OfficeTextDocument scratch(store);
    scratch.setHtml(html);
    return scratch.toHtml();
}

// What a header or footer costs as its tags tell, before it is imported.
qint64 bandWork(const QString& html)
{
    return html.isEmpty() ? 0 : htmlLayoutCost(html, kMaxBandWork).work();
}

// A loaded header or footer in the form the renderer can lay out safely; none when it names a
// picture the document lacks, is past the layout limits or past what `room` has left of the
// bands' budget.
std::optional<QString> loadedBand(const QString& html, const ResourceStorePtr& store, qint64& room)
{
    if (html.isEmpty())
        return html;
    OfficeTextDocument probe(store);
    probe.setHtml(html);
    const bool clamped = clampLayoutValues(&probe);
    room -= layoutCost(&probe).work();
    if (room < 0 || !allPicturesKnown(&probe, *store) || !withinLayoutLimits(&probe))
        return std::nullopt;
    return clamped ? settledHtml(probe.toHtml(), store) : html;
}

} // namespace

OfficeUnit::OfficeUnit(bool withView, QWidget* viewParent)
{
    if (withView)
        view_ = new OfficeEditor(this, viewParent);
    newDocument();
}

OfficeUnit::~OfficeUnit()
{
    if (view_) {
        view_->setDocument(nullptr);
        delete view_.data();
    }
}

QWidget* OfficeUnit::dialogParent() const
{
    return view_ ? view_->window() : nullptr;
}

void OfficeUnit::install(std::unique_ptr<OfficeTextDocument> doc, ResourceStorePtr store)
{
    store_ = std::move(store);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    std::unique_ptr<OfficeTextDocument> old = std::move(body_);
    body_ = std::move(doc);
    canonicalValid_ = false;
    connect(body_.get(), &QTextDocument::contentsChanged, this, [this] { canonicalValid_ = false; });
    // Told before the layout hears of a change, so a long word pasted or typed is laid out
    // under the rule it needs.
    connect(body_.get(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        longWordWork_ = recountLongWords(body_.get(), from, removed, added, longWordWork_);
        applyLineBreaking();
    });
    cursor_ = QTextCursor(body_.get());
    longWordWork_ = countLongWords(body_.get());
    if (view_) {
        // The editor gives the document its page size last; before that, taking the document
        // and its text options would each lay it all out at a page size of -1 x -1, which a
        // null size turns off (see PageRenderer).
        body_->setPageSize(QSizeF(0, 0));
        // The editor also gives a document it takes its own wrap mode, so that is set first;
        // setting it lays out the document shown until now, which is going.
        if (old && view_->wordWrapMode() != wrapModeFor(longWordWork_))
            old->setPageSize(QSizeF(0, 0));
    }
    applyLineBreaking();
    if (view_)
        view_->setDocument(body_.get());
    applyViewState();
    revisionAtLoad_ = revision_;
    emit documentReplaced();
}

void OfficeUnit::applyLineBreaking()
{
    const QTextOption::WrapMode mode = wrapModeFor(longWordWork_);
    if (view_ && view_->wordWrapMode() != mode)
        view_->setWordWrapMode(mode);
    setWrapMode(body_.get(), mode);
}

void OfficeUnit::applyViewState()
{
    if (!view_)
        return;
    view_->setReadOnly(readOnly_ || !has_);
    // Lines break in the editor where they break on paper. Each of these
    // setters lays the whole document out again, so only a change is set.
    const int wrap = int(PageRenderer::toPixels(page_.sheetWidth() - page_.marginLeft - page_.marginRight)
        + 2 * body_->documentMargin());
    if (view_->lineWrapMode() != QTextEdit::FixedPixelWidth)
        view_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    if (view_->lineWrapColumnOrWidth() != wrap)
        view_->setLineWrapColumnOrWidth(wrap);
    // The view shows them at the size a page does (it tiles a background).
    QImage backdrop, mark;
    if (has_ && background_.mode != Background::None)
        backdrop = store_->picture(
            background_.resource, deviceSize(QTransform(), backgroundSize(background_, *store_, page_)));
    if (has_ && watermark_.kind == Watermark::Picture)
        mark =
            store_->picture(watermark_.resource, deviceSize(QTransform(), watermarkSize(watermark_, *store_, page_)));
    view_->showBackground(backdrop, background_.mode == Background::Stretch);
    view_->showWatermark(has_ ? watermark_ : Watermark{}, mark);
}

void OfficeUnit::setReadOnly(bool ro)
{
    readOnly_ = ro;
    applyViewState();
}

// ---- byte image -------------------------------------------------------------

DocumentParts OfficeUnit::parts() const
{
    DocumentParts p;
    p.body = body_.get();
    p.page = page_;
    p.headerHtml = header_;
    p.footerHtml = footer_;
    p.watermark = watermark_;
    p.background = background_;
    p.store = store_;
    return p;
}

QByteArray OfficeUnit::canonicalBytes() const
{
    if (!has_)
        return {};
    // Saving and the change test ask for the image again and again; it is
    // made anew only after a change. The body's revision backs up its signal.
    if (canonicalValid_ && canonicalBodyRevision_ == body_->revision())
        return canonical_;
    DocImage img;
    img.page = page_;
    QSet<QString> names;
    img.body = encodeBody(body_.get(), &names);
    img.headerHtml = header_;
    img.footerHtml = footer_;
    img.watermark = watermark_;
    img.background = background_;
    collectNames(header_, names);
    collectNames(footer_, names);
    if (watermark_.kind == Watermark::Picture)
        names.insert(watermark_.resource);
    if (background_.mode != Background::None)
        names.insert(background_.resource);
    for (const QString& n : std::as_const(names)) {
        if (!store_->contains(n))
            continue;
        img.resources.insert(n, store_->bytes(n));
        if (!storedAsIs(n))
            img.packed.insert(n, store_->packed(n));
    }
    canonical_ = serializeImage(img);
    canonicalValid_ = true;
    canonicalBodyRevision_ = body_->revision();
    return canonical_;
}

QByteArray OfficeUnit::documentBytes() const
{
    if (!has_)
        return {};
    if (!body_->isModified() && revision_ == revisionAtLoad_)
        return loadedBytes_;
    return canonicalBytes();
}

bool OfficeUnit::loadDocumentBytes(const QByteArray& bytes)
{
    auto store = std::make_shared<ResourceStore>();
    DocImage img;
    auto doc = std::make_unique<OfficeTextDocument>(store);
    // The body is rebuilt while the pictures are checked (nothing in it is drawn or laid out
    // before they are in the store). An HTML body is imported after, as Qt's import may ask for them.
    // HTML parts are held to their budgets by what their tags tell before they are imported, and
    // by what Qt built of them after.
    bool ok = bytes.isEmpty() || parseImage(bytes, img, *store, {}, [&](const DocImage& parsed) {
        if (bandWork(parsed.headerHtml) + bandWork(parsed.footerHtml) > kMaxBandWork)
            return false;
        return parsed.version == 1 ? htmlLayoutCost(parsed.bodyHtml).affordable() : decodeBody(parsed.body, doc.get());
    });
    if (ok && !bytes.isEmpty() && img.version == 1)
        doc->setHtml(img.bodyHtml);
    if (ok && !bytes.isEmpty()) {
        clampLayoutValues(doc.get());
        qint64 room = kMaxBandWork;
        const std::optional<QString> header = loadedBand(img.headerHtml, store, room);
        const std::optional<QString> footer = header ? loadedBand(img.footerHtml, store, room) : std::nullopt;
        // A version 2 body was held to the layout budget as it was read; HTML only now.
        const bool bodyOk = img.version == 1
            ? allPicturesKnown(doc.get(), *store) && withinLayoutLimits(doc.get()) && layoutCost(doc.get()).affordable()
            : formatsAcceptable(doc.get(), *store);
        ok = bodyOk && footer;
        if (ok) {
            img.headerHtml = *header;
            img.footerHtml = *footer;
        }
    }
    if (ok && !bytes.isEmpty()) {
        const DocumentParts loaded{
            doc.get(), img.page, img.headerHtml, img.footerHtml, img.watermark, img.background, store};
        ok = picturesAffordable(loaded, true);
    }
    if (!ok || bytes.isEmpty()) {
        img = DocImage{};
        store = std::make_shared<ResourceStore>();
        doc = std::make_unique<OfficeTextDocument>(store);
    }
    has_ = true;
    page_ = img.page;
    header_ = img.headerHtml;
    footer_ = img.footerHtml;
    watermark_ = img.watermark;
    background_ = img.background;
    install(std::move(doc), store);
    loadedBytes_ = bytes;
    return ok;
}

void OfficeUnit::resetToBlank(bool hasDocument)
{
    has_ = hasDocument;
    page_ = PageSetup{};
    header_.clear();
    footer_.clear();
    watermark_ = Watermark{};
    background_ = Background{};
    auto store = std::make_shared<ResourceStore>();
    install(std::make_unique<OfficeTextDocument>(store), store);
}

void OfficeUnit::newDocument()
{
    resetToBlank(true);
    // Every blank document has the same image: it is made once, not for every unit.
    static const QByteArray blank = canonicalBytes();
    loadedBytes_ = blank;
}

void OfficeUnit::closeDocument()
{
    resetToBlank(false);
    loadedBytes_.clear();
}

// ---- cursor -----------------------------------------------------------------

QTextCursor OfficeUnit::textCursor() const
{
    return view_ ? view_->textCursor() : cursor_;
}

void OfficeUnit::setTextCursor(const QTextCursor& c)
{
    if (view_)
        view_->setTextCursor(c);
    else
        cursor_ = c;
}

void OfficeUnit::undo()
{
    if (!has_)
        return;
    if (view_)
        view_->undo();
    else
        body_->undo(&cursor_);
}

void OfficeUnit::insertText(const QString& text)
{
    if (!has_ || readOnly_ || text.isEmpty())
        return;
    QTextCursor c = textCursor();
    // Never replace a selection: the text goes after it.
    c.setPosition(c.selectionEnd());
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.insertText(t);
    setTextCursor(c);
}

void OfficeUnit::insertTime()
{
    const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
    insertText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void OfficeUnit::insertPageNumber()
{
    if (!has_ || readOnly_)
        return;
    QTextCursor c = textCursor();
    const QTextCharFormat plain = c.charFormat();
    const int page = PageRenderer(parts()).pageOfPosition(c.position()) + 1;
    c.insertText(QString::number(page), pageFieldFormat(plain));
    QTextCharFormat after = plain;
    after.setAnchor(false);
    after.setAnchorHref(QString());
    c.setCharFormat(after);
    setTextCursor(c);
    if (view_)
        view_->setCurrentCharFormat(after);
}

void OfficeUnit::symbolDialog()
{
    if (!has_ || readOnly_)
        return;
    if (auto s = officeDialogs().symbol(dialogParent()))
        insertText(*s);
}

void OfficeUnit::selectAll()
{
    if (!has_)
        return;
    QTextCursor c(body_.get());
    c.select(QTextCursor::Document);
    setTextCursor(c);
}

// ---- printing and pages -----------------------------------------------------

static void setUpPrinter(QPrinter& printer, const PageSetup& page)
{
    printer.setFullPage(true);
    const QPageSize size(QSizeF(page.width / 100.0, page.height / 100.0), QPageSize::Millimeter);
    printer.setPageLayout(
        QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(QStringLiteral("文档"));
}

// Qt's PDF and print engines allocate and free buffers of a few hundred kilobytes for every
// page (its compressed stream, its pictures). Until glibc has seen a block of 32 MB freed, it
// maps such blocks afresh and hands them back at once, so every page faults its buffers in
// again: on a virtual machine that cost more than drawing the page. Printing sets the two
// thresholds where glibc's own adaptive ones end up, so that freed memory is reused for the
// next page, and gives what is left over back to the system afterwards.
class ReuseFreedMemory {
public:
    ReuseFreedMemory()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    }
    ~ReuseFreedMemory()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    ReuseFreedMemory(const ReuseFreedMemory&) = delete;
    ReuseFreedMemory& operator=(const ReuseFreedMemory&) = delete;
};

// Every page, or the printer's chosen range; false when the printer could not be opened.
static bool printParts(const DocumentParts& parts, QPrinter& printer)
{
    const ReuseFreedMemory reuse;
    const PageRenderer r(parts);
    const int count = r.pageCount();
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : count;
    from = std::clamp(from, 1, count);
    to = std::clamp(to, from, count);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const qreal s = printer.resolution() / PageRenderer::kDpi;
    for (int i = from - 1; i < to; ++i) {
        if (i != from - 1)
            printer.newPage();
        p.save();
        p.scale(s, s);
        r.paintPage(&p, i);
        p.restore();
    }
    return p.end();
}

bool OfficeUnit::printTo(QPrinter& printer) const
{
    if (!has_)
        return false;
    return printParts(parts(), printer);
}

void OfficeUnit::print(bool withDialog)
{
    if (!has_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, page_);
    if (withDialog && !printService().askPrinter(printer, dialogParent()))
        return;
    printTo(printer);
}

void OfficeUnit::printWithTextAtCursor(const QString& text, bool withDialog)
{
    if (!has_)
        return;
    std::unique_ptr<OfficeTextDocument> copy(body_->cloneContent());
    QTextCursor c(copy.get());
    c.setPosition(std::clamp(textCursor().selectionEnd(), 0, copy->characterCount() - 1));
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const int firstBlock = c.blockNumber();
    c.insertText(t);
    // Paragraphs split off take their paragraph's format, but a page break before it stays with
    // the paragraph it began; otherwise a break at the cursor would print a page of its own.
    for (QTextBlock b = copy->findBlockByNumber(firstBlock + 1); b.isValid() && b.blockNumber() <= c.blockNumber();
         b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        if (!(f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(f);
    }
    DocumentParts withText = parts();
    withText.body = copy.get();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, page_);
    if (withDialog && !printService().askPrinter(printer, dialogParent()))
        return;
    printParts(withText, printer);
}

void OfficeUnit::printPreview()
{
    if (!has_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, page_);
    printService().preview(printer, dialogParent(), [this](QPrinter* p) { printTo(*p); });
}

int OfficeUnit::pageCount() const
{
    return has_ ? PageRenderer(parts()).pageCount() : 0;
}

bool OfficeUnit::savePagesAsPicture(const QString& path, int pages, int scalePercent, bool gaps) const
{
    if (!has_ || path.isEmpty() || pages < 1)
        return false;
    const PageRenderer r(parts());
    const int n = std::min(pages, r.pageCount());
    const qreal scale = std::clamp(scalePercent, 10, 400) / 100.0;
    const QSize one = r.scaledPageSize(scale);
    const int gap = gaps ? 16 : 0;
    const int pageH = one.height() + gap;
    auto page = [&](int i) {
        QImage img = r.renderPage(i, scale);
        if (!gap)
            return img;
        QImage withGap(one.width(), pageH, QImage::Format_RGB32);
        withGap.fill(QColor(0x80, 0x80, 0x80));
        QPainter(&withGap).drawImage(0, 0, img);
        return withGap;
    };

    // Pages are drawn one at a time; even one must stay a sane allocation.
    if (qint64(one.width()) * pageH * 4 > kMaxExportImageBytes)
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("bmp"))
        return writeStackedBmp(path, one.width(), pageH, n, page);
    if (suffix == QLatin1String("png"))
        return writeStackedPng(path, one.width(), pageH, n, page);

    const QByteArray fmt = suffix.toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(fmt))
        return false;
    const qint64 bytes = qint64(one.width()) * pageH * n * 4;
    if (bytes > kMaxExportImageBytes || qint64(pageH) * n > 32767 * 4)
        return false;
    QImage all(one.width(), pageH * n, QImage::Format_RGB32);
    if (all.isNull())
        return false;
    {
        QPainter p(&all);
        for (int i = 0; i < n; ++i)
            p.drawImage(0, i * pageH, page(i));
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter w(&out, fmt);
    if (!w.write(all))
        return false;
    return out.commit();
}

// ---- document parts ---------------------------------------------------------

bool OfficeUnit::picturesFit(const std::function<void(DocumentParts&)>& change, const QTextDocument* more) const
{
    DocumentParts p = parts();
    if (change)
        change(p);
    return picturesAffordable(p, false, more);
}

class PartsUndoItem final : public QAbstractUndoItem {
public:
    PartsUndoItem(OfficeUnit* unit, OfficeUnit::PartsState before, OfficeUnit::PartsState after)
        : unit_(unit), before_(std::move(before)), after_(std::move(after))
    { }
    void undo() override
    {
        if (unit_)
            unit_->restoreParts(before_);
    }
    void redo() override
    {
        if (unit_)
            unit_->restoreParts(after_);
    }

private:
    QPointer<OfficeUnit> unit_;
    OfficeUnit::PartsState before_, after_;
};

OfficeUnit::PartsState OfficeUnit::partsState() const
{
    return PartsState{page_, header_, footer_, watermark_, background_, revision_};
}

void OfficeUnit::restoreParts(const PartsState& state)
{
    page_ = state.page;
    header_ = state.header;
    footer_ = state.footer;
    watermark_ = state.watermark;
    background_ = state.background;
    // Back to the revision the parts had then: undoing every change reads back the loaded bytes.
    revision_ = state.revision;
    canonicalValid_ = false;
    applyViewState();
}

void OfficeUnit::recordPartsChange(const PartsState& before)
{
    body_->appendUndoItem(new PartsUndoItem(this, before, partsState()));
}

void OfficeUnit::setPageSetup(const PageSetup& page)
{
    if (!has_ || !page.valid() || page == page_)
        return;
    if (!picturesFit([&](DocumentParts& p) { p.page = page; }))
        return;
    const PartsState before = partsState();
    page_ = page;
    touch();
    applyViewState();
    recordPartsChange(before);
}

// A header or footer as given by its dialog: pictures that are not the
// document's own are dropped; empty text means none. One past the layout limits, or past
// `room` as the reader counts it, keeps only its text.
static QString cleanBand(const QString& html, const ResourceStorePtr& store, qint64 room)
{
    if (html.isEmpty())
        return {};
    OfficeTextDocument probe(store);
    probe.setHtml(html);
    dropForeignPictures(&probe, *store);
    clampLayoutValues(&probe);
    QString settled;
    if (withinLayoutLimits(&probe)) {
        settled = settledHtml(probe.toHtml(), store);
        if (htmlLayoutCost(settled, room).work() > room)
            settled.clear();
    }
    if (settled.isEmpty()) {
        const QString text = probe.toPlainText();
        probe.clear();
        QTextCursor(&probe).insertText(text);
    }
    if (probe.toPlainText().trimmed().isEmpty() && referencedPictures(&probe).isEmpty())
        return {};
    return settled.isEmpty() ? settledHtml(probe.toHtml(), store) : settled;
}

void OfficeUnit::setBandHtml(QString& band, const QString& html)
{
    if (!has_)
        return;
    const QString& other = &band == &header_ ? footer_ : header_;
    const QString clean = cleanBand(html, store_, kMaxBandWork - bandWork(other));
    if (clean == band)
        return;
    const PartsState before = partsState();
    band = clean;
    touch();
    recordPartsChange(before);
}

void OfficeUnit::setHeaderHtml(const QString& html)
{
    setBandHtml(header_, html);
}
void OfficeUnit::setFooterHtml(const QString& html)
{
    setBandHtml(footer_, html);
}

void OfficeUnit::insertHeader()
{
    if (!has_)
        return;
    if (auto h = officeDialogs().headerFooter(dialogParent(), false, header_))
        setHeaderHtml(*h);
}

void OfficeUnit::insertFooter()
{
    if (!has_)
        return;
    if (auto h = officeDialogs().headerFooter(dialogParent(), true, footer_))
        setFooterHtml(*h);
}

void OfficeUnit::deleteHeader()
{
    setHeaderHtml(QString());
}
void OfficeUnit::deleteFooter()
{
    setFooterHtml(QString());
}

void OfficeUnit::pageSetupDialog()
{
    if (!has_)
        return;
    if (auto p = officeDialogs().pageSetup(dialogParent(), page_))
        setPageSetup(*p);
}

bool OfficeUnit::setBackgroundPicture(const QString& path, int mode)
{
    if (!has_)
        return false;
    const QByteArray bytes = readPictureFile(path);
    Background next;
    bool ok = false;
    if (!bytes.isEmpty()) {
        const QImage img = ResourceStore::decode(bytes);
        if (!img.isNull()) {
            ok = true;
            if (!allWhite(img)) {
                next.mode = mode == 2 ? Background::Stretch : Background::Tile;
                next.resource = store_->add(bytes);
            }
        }
    }
    if (!picturesFit([&](DocumentParts& p) { p.background = next; }))
        return false;
    if (next != background_) {
        const PartsState before = partsState();
        background_ = next;
        touch();
        applyViewState();
        recordPartsChange(before);
    }
    return ok;
}

bool OfficeUnit::setWatermark(const WatermarkChoice& choice)
{
    if (!has_)
        return false;
    Watermark next = choice.mark;
    if (next.kind == Watermark::Picture) {
        if (!choice.picturePath.isEmpty()) {
            next.resource = store_->add(readPictureFile(choice.picturePath));
        }
        if (!store_->contains(next.resource))
            return false;
    } else if (next.kind == Watermark::Text) {
        next.resource.clear();
        if (next.text.isEmpty())
            next.kind = Watermark::None;
    }
    if (next.kind == Watermark::None)
        next = Watermark{};
    next.opacity = std::min<quint8>(next.opacity, 100);
    next.angle = std::clamp<qint16>(next.angle, -180, 180);
    next.sizePt = std::clamp<quint16>(next.sizePt, 1, 500);
    next.scale = std::clamp<quint16>(next.scale, 1, 1000);
    if (next == watermark_)
        return true;
    if (!picturesFit([&](DocumentParts& p) { p.watermark = next; }))
        return false;
    const PartsState before = partsState();
    watermark_ = next;
    touch();
    applyViewState();
    recordPartsChange(before);
    return true;
}

void OfficeUnit::showDialog(DialogRole role)
{
    if (!has_)
        return;
    OfficeDialogs& d = officeDialogs();
    switch (role) {
    case DialogRole::InsertTable:
        if (auto t = d.insertTable(dialogParent()))
            insertTable(*t);
        break;
    case DialogRole::Watermark:
        if (auto w = d.watermark(dialogParent(), watermark_))
            setWatermark(*w);
        break;
    case DialogRole::InsertPicture:
        if (auto p = d.insertPicture(dialogParent()))
            insertPictureBytes(readPictureFile(*p), pictureBound());
        break;
    case DialogRole::InsertObject:
        // Embedded objects are inert: a picture is shown, any other file is
        // kept as data; nothing embedded is ever run or opened.
        if (auto p = d.insertObject(dialogParent())) {
            if (!insertPictureBytes(readPictureFile(*p), pictureBound()))
                insertAttachment(*p);
        }
        break;
    }
}

} // namespace yz::office
