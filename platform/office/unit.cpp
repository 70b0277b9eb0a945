#include "office/unit.h"

#include "office/bmp_writer.h"
#include "office/body_codec.h"
#include "office/codec.h"
#include "office/editor.h"
#include "office/renderer.h"

#include <QAbstractUndoItem>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>

namespace yz::office {

namespace {

constexpr qint64 kMaxPictureFile = 64ll * 1024 * 1024;
constexpr qint64 kMaxExportImageBytes = 512ll * 1024 * 1024;
const char *const kFragmentMime = "application/x-yzdoc-fragment";

QByteArray readPictureFile(const QString &path) {
    if (path.isEmpty()) return {};
    QFileInfo fi(path);
    if (!fi.isFile() || fi.size() <= 0 || fi.size() > kMaxPictureFile) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(kMaxPictureFile + 1);
}

void collectNames(const QString &html, QSet<QString> &names) {
    static const QRegularExpression re(QStringLiteral("yzres:[0-9a-f]{64}\\.[a-z]+"));
    for (auto it = re.globalMatch(html); it.hasNext();) names.insert(it.next().captured());
}

bool allWhite(const QImage &img) {
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(row[x]) != 0 && (row[x] | 0xff000000u) != 0xffffffffu) return false;
    }
    return true;
}

// Qt's HTML import adds a few defaults of its own (link colours, table
// margins), so an export is stable only after one import: images are written
// in that settled form.
QString settledHtml(const QString &html, const ResourceStorePtr &store) {
    OfficeTextDocument scratch(store);
    scratch.setHtml(html);
    return scratch.toHtml();
}

// A loaded header or footer in the form the renderer can lay out safely.
QString settledBand(const QString &html, const ResourceStorePtr &store) {
    if (html.isEmpty()) return html;
    OfficeTextDocument probe(store);
    probe.setHtml(html);
    if (!clampLayoutValues(&probe)) return html;
    return settledHtml(probe.toHtml(), store);
}

// Header or footer HTML is accepted only when it names no outside picture.
bool bandAcceptable(const QString &html, const ResourceStorePtr &store) {
    if (html.isEmpty()) return true;
    OfficeTextDocument probe(store);
    probe.setHtml(html);
    return allPicturesKnown(&probe, *store) && withinLayoutLimits(&probe);
}

}  // namespace

OfficeUnit::OfficeUnit(bool withView, QWidget *viewParent) {
    if (withView) view_ = new OfficeEditor(this, viewParent);
    newDocument();
}

OfficeUnit::~OfficeUnit() {
    if (view_) {
        view_->setDocument(nullptr);
        delete view_.data();
    }
}

QWidget *OfficeUnit::dialogParent() const { return view_ ? view_->window() : nullptr; }

void OfficeUnit::install(std::unique_ptr<OfficeTextDocument> doc, ResourceStorePtr store) {
    store_ = std::move(store);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    std::unique_ptr<OfficeTextDocument> old = std::move(body_);
    body_ = std::move(doc);
    canonicalValid_ = false;
    connect(body_.get(), &QTextDocument::contentsChanged, this, [this] { canonicalValid_ = false; });
    cursor_ = QTextCursor(body_.get());
    if (view_) view_->setDocument(body_.get());
    applyViewState();
    revisionAtLoad_ = revision_;
    emit documentReplaced();
}

void OfficeUnit::applyViewState() {
    if (!view_) return;
    view_->setReadOnly(readOnly_ || !has_);
    // Lines break in the editor where they break on paper. Each of these
    // setters lays the whole document out again, so only a change is set.
    const int wrap = int(PageRenderer::toPixels(page_.sheetWidth() - page_.marginLeft - page_.marginRight) +
                         2 * body_->documentMargin());
    if (view_->lineWrapMode() != QTextEdit::FixedPixelWidth) view_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    if (view_->lineWrapColumnOrWidth() != wrap) view_->setLineWrapColumnOrWidth(wrap);
    view_->showBackground(has_ && background_.mode != Background::None ? store_->image(background_.resource)
                                                                        : QImage(),
                          background_.mode == Background::Stretch);
    view_->showWatermark(has_ ? watermark_ : Watermark{},
                         has_ && watermark_.kind == Watermark::Picture ? store_->image(watermark_.resource) : QImage());
}

void OfficeUnit::setReadOnly(bool ro) {
    readOnly_ = ro;
    applyViewState();
}

// ---- byte image -------------------------------------------------------------

DocumentParts OfficeUnit::parts() const {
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

QByteArray OfficeUnit::canonicalBytes() const {
    if (!has_) return {};
    // Saving and the change test ask for the image again and again; it is
    // made anew only after a change. The body's revision backs up its signal.
    if (canonicalValid_ && canonicalBodyRevision_ == body_->revision()) return canonical_;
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
    if (watermark_.kind == Watermark::Picture) names.insert(watermark_.resource);
    if (background_.mode != Background::None) names.insert(background_.resource);
    for (const QString &n : std::as_const(names)) {
        if (!store_->contains(n)) continue;
        img.resources.insert(n, store_->bytes(n));
        if (!storedAsIs(n)) img.packed.insert(n, store_->packed(n));
    }
    canonical_ = serializeImage(img);
    canonicalValid_ = true;
    canonicalBodyRevision_ = body_->revision();
    return canonical_;
}

QByteArray OfficeUnit::documentBytes() const {
    if (!has_) return {};
    if (!body_->isModified() && revision_ == revisionAtLoad_) return loadedBytes_;
    return canonicalBytes();
}

bool OfficeUnit::loadDocumentBytes(const QByteArray &bytes) {
    auto store = std::make_shared<ResourceStore>();
    DocImage img;
    bool ok = bytes.isEmpty() || parseImage(bytes, img, *store);
    auto doc = std::make_unique<OfficeTextDocument>(store);
    if (ok && !bytes.isEmpty()) {
        if (img.version == 1)
            doc->setHtml(img.bodyHtml);
        else
            ok = decodeBody(img.body, doc.get());
    }
    if (ok && !bytes.isEmpty()) {
        clampLayoutValues(doc.get());
        img.headerHtml = settledBand(img.headerHtml, store);
        img.footerHtml = settledBand(img.footerHtml, store);
        const bool bodyOk = img.version == 1 ? allPicturesKnown(doc.get(), *store) && withinLayoutLimits(doc.get())
                                             : formatsAcceptable(doc.get(), *store);
        ok = bodyOk &&
             bandAcceptable(img.headerHtml, store) && bandAcceptable(img.footerHtml, store);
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

void OfficeUnit::resetToBlank(bool hasDocument) {
    has_ = hasDocument;
    page_ = PageSetup{};
    header_.clear();
    footer_.clear();
    watermark_ = Watermark{};
    background_ = Background{};
    auto store = std::make_shared<ResourceStore>();
    install(std::make_unique<OfficeTextDocument>(store), store);
}

void OfficeUnit::newDocument() {
    resetToBlank(true);
    loadedBytes_ = canonicalBytes();
}

void OfficeUnit::closeDocument() {
    resetToBlank(false);
    loadedBytes_.clear();
}

// ---- cursor -----------------------------------------------------------------

QTextCursor OfficeUnit::textCursor() const { return view_ ? view_->textCursor() : cursor_; }

void OfficeUnit::setTextCursor(const QTextCursor &c) {
    if (view_)
        view_->setTextCursor(c);
    else
        cursor_ = c;
}

void OfficeUnit::undo() {
    if (!has_) return;
    if (view_)
        view_->undo();
    else
        body_->undo(&cursor_);
}

void OfficeUnit::insertText(const QString &text) {
    if (!has_ || readOnly_ || text.isEmpty()) return;
    QTextCursor c = textCursor();
    // Never replace a selection: the text goes after it.
    c.setPosition(c.selectionEnd());
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.insertText(t);
    setTextCursor(c);
}

void OfficeUnit::insertTime() {
    const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
    insertText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void OfficeUnit::insertPageNumber() {
    if (!has_ || readOnly_) return;
    QTextCursor c = textCursor();
    const QTextCharFormat plain = c.charFormat();
    const int page = PageRenderer(parts()).pageOfPosition(c.position()) + 1;
    c.insertText(QString::number(page), pageFieldFormat(plain));
    QTextCharFormat after = plain;
    after.setAnchor(false);
    after.setAnchorHref(QString());
    c.setCharFormat(after);
    setTextCursor(c);
    if (view_) view_->setCurrentCharFormat(after);
}

void OfficeUnit::symbolDialog() {
    if (!has_ || readOnly_) return;
    if (auto s = officeDialogs().symbol(dialogParent())) insertText(*s);
}

void OfficeUnit::selectAll() {
    if (!has_) return;
    QTextCursor c(body_.get());
    c.select(QTextCursor::Document);
    setTextCursor(c);
}

void OfficeUnit::copy() {
    if (!has_) return;
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    QApplication::clipboard()->setMimeData(mimeForSelection());
}

void OfficeUnit::cut() {
    if (!has_ || readOnly_) return;
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    copy();
    c.removeSelectedText();
    setTextCursor(c);
}

void OfficeUnit::paste() {
    if (!has_ || readOnly_) return;
    if (const QMimeData *m = QApplication::clipboard()->mimeData()) insertMime(m);
}

QMimeData *OfficeUnit::mimeForSelection() const {
    auto *mime = new QMimeData;
    const QTextCursor c = textCursor();
    const QTextDocumentFragment frag = c.selection();

    // Plain text for other programs: no object-replacement characters,
    // paragraphs as "\n", table cells separated by tabs.
    QString text;
    {
        OfficeTextDocument tmp(store_);
        QTextCursor(&tmp).insertFragment(frag);
        for (QTextBlock b = tmp.begin(); b.isValid(); b = b.next()) {
            QString line = b.text();
            line.remove(QChar::ObjectReplacementCharacter);
            line.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::Nbsp, QLatin1Char(' '));
            text += line;
            if (b.next().isValid()) {
                QTextCursor bc(b);
                QTextTable *t = bc.currentTable();
                QTextCursor nc(b.next());
                const bool sameRow = t && nc.currentTable() == t &&
                                     t->cellAt(b.position()).row() == t->cellAt(b.next().position()).row() &&
                                     t->cellAt(b.position()).column() != t->cellAt(b.next().position()).column();
                text += sameRow ? QLatin1Char('\t') : QLatin1Char('\n');
            }
        }
        // A copy of pictures for another unit of ours.
        DocImage img;
        img.body = encodeBody(&tmp);
        for (const QString &n : referencedResources(&tmp))
            if (store_->contains(n)) img.resources.insert(n, store_->bytes(n));
        mime->setData(QLatin1String(kFragmentMime), serializeImage(img));
        // Other programs get the text without pictures: our resource names
        // mean nothing to them and must not be looked up as files.
        dropForeignPictures(&tmp, ResourceStore{});
        mime->setHtml(tmp.toHtml());
    }
    mime->setText(text);
    return mime;
}

bool OfficeUnit::canInsertMime(const QMimeData *source) const {
    return source && (source->hasFormat(QLatin1String(kFragmentMime)) || source->hasImage() ||
                      source->hasUrls() || source->hasHtml() || source->hasText());
}

void OfficeUnit::insertMime(const QMimeData *source) {
    if (!has_ || readOnly_ || !source) return;
    QTextCursor c = textCursor();

    auto insertDoc = [&](OfficeTextDocument &tmp) {
        dropForeignPictures(&tmp, *store_);
        clampLayoutValues(&tmp);
        // Too deep for the layout, counting where it lands: the text only.
        if (withinLayoutLimits(&tmp) && tableDepth(c) + deepestTable(tmp.rootFrame()) <= kMaxTableDepth)
            c.insertFragment(QTextDocumentFragment(&tmp));
        else
            c.insertText(tmp.toPlainText());
        setTextCursor(c);
    };

    if (source->hasFormat(QLatin1String(kFragmentMime))) {
        ResourceStore pics;
        DocImage img;
        if (parseImage(source->data(QLatin1String(kFragmentMime)), img, pics)) {
            store_->absorb(pics);
            OfficeTextDocument tmp(store_);
            bool ok = true;
            if (img.version == 1)
                tmp.setHtml(img.bodyHtml);
            else
                ok = decodeBody(img.body, &tmp);
            if (ok) {
                insertDoc(tmp);
                return;
            }
        }
    }
    if (source->hasUrls()) {
        bool any = false;
        for (const QUrl &u : source->urls()) {
            // Only pictures the user dropped from this machine; never the network.
            if (!u.isLocalFile()) continue;
            const QByteArray bytes = readPictureFile(u.toLocalFile());
            if (!bytes.isEmpty() && insertPictureBytes(bytes, pictureBound())) any = true;
        }
        if (any || !source->hasText()) return;
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        const QString name = store_->addImage(image);
        if (!name.isEmpty()) {
            QByteArray png = store_->bytes(name);
            insertPictureBytes(png, pictureBound());
        }
        return;
    }
    if (source->hasHtml()) {
        OfficeTextDocument tmp(store_);
        tmp.setHtml(source->html());
        insertDoc(tmp);
        return;
    }
    if (source->hasText()) {
        c.insertText(source->text());
        setTextCursor(c);
    }
}

// ---- printing and pages -----------------------------------------------------

static void setUpPrinter(QPrinter &printer, const PageSetup &page) {
    printer.setFullPage(true);
    const QPageSize size(QSizeF(page.width / 100.0, page.height / 100.0), QPageSize::Millimeter);
    printer.setPageLayout(QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setDocName(QStringLiteral("文档"));
}

// Every page, or the printer's chosen range; false when the printer could not be opened.
static bool printParts(const DocumentParts &parts, QPrinter &printer) {
    const PageRenderer r(parts);
    const int count = r.pageCount();
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : count;
    from = std::clamp(from, 1, count);
    to = std::clamp(to, from, count);
    QPainter p;
    if (!p.begin(&printer)) return false;
    const qreal s = printer.resolution() / PageRenderer::kDpi;
    for (int i = from - 1; i < to; ++i) {
        if (i != from - 1) printer.newPage();
        p.save();
        p.scale(s, s);
        r.paintPage(&p, i);
        p.restore();
    }
    return p.end();
}

bool OfficeUnit::printTo(QPrinter &printer) const {
    if (!has_) return false;
    return printParts(parts(), printer);
}

void OfficeUnit::print(bool withDialog) {
    if (!has_) return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, page_);
    if (withDialog && !printService().askPrinter(printer, dialogParent())) return;
    printTo(printer);
}

void OfficeUnit::printWithTextAtCursor(const QString &text, bool withDialog) {
    if (!has_) return;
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
        if (!(f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) continue;
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(f);
    }
    DocumentParts withText = parts();
    withText.body = copy.get();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, page_);
    if (withDialog && !printService().askPrinter(printer, dialogParent())) return;
    printParts(withText, printer);
}

void OfficeUnit::printPreview() {
    if (!has_) return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, page_);
    printService().preview(printer, dialogParent(), [this](QPrinter *p) { printTo(*p); });
}

int OfficeUnit::pageCount() const { return has_ ? PageRenderer(parts()).pageCount() : 0; }

bool OfficeUnit::savePagesAsPicture(const QString &path, int pages, int scalePercent, bool gaps) const {
    if (!has_ || path.isEmpty() || pages < 1) return false;
    const PageRenderer r(parts());
    const int n = std::min(pages, r.pageCount());
    const qreal scale = std::clamp(scalePercent, 10, 400) / 100.0;
    const QSize one = r.scaledPageSize(scale);
    const int gap = gaps ? 16 : 0;
    const int pageH = one.height() + gap;
    auto page = [&](int i) {
        QImage img = r.renderPage(i, scale);
        if (!gap) return img;
        QImage withGap(one.width(), pageH, QImage::Format_RGB32);
        withGap.fill(QColor(0x80, 0x80, 0x80));
        QPainter(&withGap).drawImage(0, 0, img);
        return withGap;
    };

    // Pages are drawn one at a time; even one must stay a sane allocation.
    if (qint64(one.width()) * pageH * 4 > kMaxExportImageBytes) return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("bmp")) return writeStackedBmp(path, one.width(), pageH, n, page);
    if (suffix == QLatin1String("png")) return writeStackedPng(path, one.width(), pageH, n, page);

    const QByteArray fmt = suffix.toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(fmt)) return false;
    const qint64 bytes = qint64(one.width()) * pageH * n * 4;
    if (bytes > kMaxExportImageBytes || qint64(pageH) * n > 32767 * 4) return false;
    QImage all(one.width(), pageH * n, QImage::Format_RGB32);
    if (all.isNull()) return false;
    {
        QPainter p(&all);
        for (int i = 0; i < n; ++i) p.drawImage(0, i * pageH, page(i));
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QImageWriter w(&out, fmt);
    if (!w.write(all)) return false;
    return out.commit();
}

// ---- document parts ---------------------------------------------------------

class PartsUndoItem final : public QAbstractUndoItem {
public:
    PartsUndoItem(OfficeUnit *unit, OfficeUnit::PartsState before, OfficeUnit::PartsState after)
        : unit_(unit), before_(std::move(before)), after_(std::move(after)) {}
    void undo() override {
        if (unit_) unit_->restoreParts(before_);
    }
    void redo() override {
        if (unit_) unit_->restoreParts(after_);
    }

private:
    QPointer<OfficeUnit> unit_;
    OfficeUnit::PartsState before_, after_;
};

OfficeUnit::PartsState OfficeUnit::partsState() const {
    return PartsState{page_, header_, footer_, watermark_, background_, revision_};
}

void OfficeUnit::restoreParts(const PartsState &state) {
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

void OfficeUnit::recordPartsChange(const PartsState &before) {
    body_->appendUndoItem(new PartsUndoItem(this, before, partsState()));
}

void OfficeUnit::setPageSetup(const PageSetup &page) {
    if (!has_ || !page.valid() || page == page_) return;
    const PartsState before = partsState();
    page_ = page;
    touch();
    applyViewState();
    recordPartsChange(before);
}

// A header or footer as given by its dialog: pictures that are not the
// document's own are dropped; empty text means none.
static QString cleanBand(const QString &html, const ResourceStorePtr &store) {
    if (html.isEmpty()) return {};
    OfficeTextDocument probe(store);
    probe.setHtml(html);
    dropForeignPictures(&probe, *store);
    clampLayoutValues(&probe);
    if (!withinLayoutLimits(&probe)) {
        const QString text = probe.toPlainText();
        probe.clear();
        QTextCursor(&probe).insertText(text);
    }
    if (probe.toPlainText().trimmed().isEmpty() && referencedPictures(&probe).isEmpty()) return {};
    return settledHtml(probe.toHtml(), store);
}

void OfficeUnit::setHeaderHtml(const QString &html) {
    if (!has_) return;
    const QString clean = cleanBand(html, store_);
    if (clean == header_) return;
    const PartsState before = partsState();
    header_ = clean;
    touch();
    recordPartsChange(before);
}

void OfficeUnit::setFooterHtml(const QString &html) {
    if (!has_) return;
    const QString clean = cleanBand(html, store_);
    if (clean == footer_) return;
    const PartsState before = partsState();
    footer_ = clean;
    touch();
    recordPartsChange(before);
}

void OfficeUnit::insertHeader() {
    if (!has_) return;
    if (auto h = officeDialogs().headerFooter(dialogParent(), false, header_)) setHeaderHtml(*h);
}

void OfficeUnit::insertFooter() {
    if (!has_) return;
    if (auto h = officeDialogs().headerFooter(dialogParent(), true, footer_)) setFooterHtml(*h);
}

void OfficeUnit::deleteHeader() { setHeaderHtml(QString()); }
void OfficeUnit::deleteFooter() { setFooterHtml(QString()); }

void OfficeUnit::pageSetupDialog() {
    if (!has_) return;
    if (auto p = officeDialogs().pageSetup(dialogParent(), page_)) setPageSetup(*p);
}

bool OfficeUnit::setBackgroundPicture(const QString &path, int mode) {
    if (!has_) return false;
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
    if (next != background_) {
        const PartsState before = partsState();
        background_ = next;
        touch();
        applyViewState();
        recordPartsChange(before);
    }
    return ok;
}

bool OfficeUnit::setWatermark(const WatermarkChoice &choice) {
    if (!has_) return false;
    Watermark next = choice.mark;
    if (next.kind == Watermark::Picture) {
        if (!choice.picturePath.isEmpty()) {
            next.resource = store_->add(readPictureFile(choice.picturePath));
        }
        if (!store_->contains(next.resource)) return false;
    } else if (next.kind == Watermark::Text) {
        next.resource.clear();
        if (next.text.isEmpty()) next.kind = Watermark::None;
    }
    if (next.kind == Watermark::None) next = Watermark{};
    next.opacity = std::min<quint8>(next.opacity, 100);
    next.angle = std::clamp<qint16>(next.angle, -180, 180);
    next.sizePt = std::clamp<quint16>(next.sizePt, 1, 500);
    next.scale = std::clamp<quint16>(next.scale, 1, 1000);
    if (next == watermark_) return true;
    const PartsState before = partsState();
    watermark_ = next;
    touch();
    applyViewState();
    recordPartsChange(before);
    return true;
}

// ---- selection --------------------------------------------------------------

QSize OfficeUnit::pictureBound() const {
    return QSize(int(PageRenderer::toPixels(page_.sheetWidth() - page_.marginLeft - page_.marginRight)),
                 int(PageRenderer::toPixels(page_.sheetHeight() - page_.marginTop - page_.marginBottom)));
}

bool OfficeUnit::insertPictureBytes(const QByteArray &bytes, QSize bound) {
    if (!has_ || readOnly_) return false;
    const QString name = store_->add(bytes);
    if (name.isEmpty()) return false;
    const QImage img = store_->image(name);
    QSize sz = img.size();
    const QSize page = pictureBound();
    QSize limit = bound.isValid() && !bound.isEmpty() ? bound.boundedTo(page) : page;
    if (sz.width() > limit.width() || sz.height() > limit.height()) sz = sz.scaled(limit, Qt::KeepAspectRatio);
    sz = sz.expandedTo(QSize(1, 1));
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(sz.width());
    f.setHeight(sz.height());
    QTextCursor c = textCursor();
    c.insertImage(f);
    setTextCursor(c);
    return true;
}

bool OfficeUnit::insertPictureFile(int left, int top, int right, int bottom, const QString &path) {
    const QByteArray bytes = readPictureFile(path);
    if (bytes.isEmpty()) return false;
    return insertPictureBytes(bytes, QSize(right - left, bottom - top));
}

bool OfficeUnit::insertTable(const TableSpec &spec) {
    if (!has_ || readOnly_) return false;
    if (spec.rows < 1 || spec.rows > 100 || spec.columns < 1 || spec.columns > 63) return false;
    if (tableDepth(textCursor()) >= kMaxTableDepth) return false;
    QTextTableFormat fmt;
    fmt.setBorder(std::clamp(spec.border, 0, 10));
    fmt.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    fmt.setBorderCollapse(true);
    fmt.setCellPadding(std::clamp(spec.padding, 0, 50));
    fmt.setCellSpacing(0);
    fmt.setWidth(QTextLength(QTextLength::PercentageLength, std::clamp(spec.widthPercent, 10, 100)));
    QTextCursor c = textCursor();
    c.insertTable(spec.rows, spec.columns, fmt);
    setTextCursor(c);
    return true;
}

void OfficeUnit::showDialog(DialogRole role) {
    if (!has_) return;
    OfficeDialogs &d = officeDialogs();
    switch (role) {
    case DialogRole::InsertTable:
        if (auto t = d.insertTable(dialogParent())) insertTable(*t);
        break;
    case DialogRole::Watermark:
        if (auto w = d.watermark(dialogParent(), watermark_)) setWatermark(*w);
        break;
    case DialogRole::InsertPicture:
        if (auto p = d.insertPicture(dialogParent())) insertPictureBytes(readPictureFile(*p), pictureBound());
        break;
    case DialogRole::InsertObject:
        // Embedded objects are inert: a picture is shown, any other file is
        // kept as data; nothing embedded is ever run or opened.
        if (auto p = d.insertObject(dialogParent())) {
            if (!insertPictureBytes(readPictureFile(*p), pictureBound())) insertAttachment(*p);
        }
        break;
    }
}

static QImage attachmentGlyph(const QString &fileName) {
    QFont f(defaultFontFamily());
    f.setPixelSize(13);
    const QFontMetrics fm(f);
    const QString shown = fm.elidedText(fileName, Qt::ElideMiddle, 240);
    QImage img(36 + fm.horizontalAdvance(shown) + 8, 28, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
    p.drawRoundedRect(QRectF(0.5, 0.5, img.width() - 1, img.height() - 1), 4, 4);
    // A sheet with a folded corner.
    const QPointF sheet[] = {{8, 5}, {20, 5}, {26, 11}, {26, 23}, {8, 23}};
    p.setBrush(Qt::white);
    p.drawPolygon(sheet, 5);
    p.drawLine(QPointF(20, 5), QPointF(20, 11));
    p.drawLine(QPointF(20, 11), QPointF(26, 11));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(34, 0, img.width() - 36, img.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return img;
}

bool OfficeUnit::insertAttachment(const QString &path) {
    if (!has_ || readOnly_ || path.isEmpty()) return false;
    QFileInfo fi(path);
    if (!fi.isFile() || fi.size() <= 0 || fi.size() > kMaxPictureFile) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString res = store_->addAttachment(f.read(kMaxPictureFile + 1));
    if (res.isEmpty()) return false;
    const QString glyph = store_->addImage(attachmentGlyph(fi.fileName()));
    if (glyph.isEmpty()) return false;
    const QImage g = store_->image(glyph);
    QTextImageFormat img;
    img.setName(glyph);
    img.setWidth(g.width());
    img.setHeight(g.height());
    img.setAnchor(true);
    img.setAnchorHref(attachmentHref(res, fi.fileName()));
    QTextCursor c = textCursor();
    c.insertImage(img);
    setTextCursor(c);
    return true;
}

QString OfficeUnit::attachmentAtCursor() const {
    if (!has_) return {};
    QTextCursor c = textCursor();
    c.clearSelection();
    for (int pos : {c.position() + 1, c.position()}) {
        if (pos < 1 || pos > body_->characterCount()) continue;
        QTextCursor probe(body_.get());
        probe.setPosition(pos);
        const QString href = probe.charFormat().anchorHref();
        if (parseAttachmentHref(href, nullptr, nullptr)) return href;
    }
    return {};
}

bool OfficeUnit::saveAttachment(const QString &href, const QString &path) const {
    QString res;
    if (path.isEmpty() || !parseAttachmentHref(href, &res, nullptr) || !store_->contains(res)) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = store_->bytes(res);
    if (out.write(bytes) != bytes.size()) return false;
    return out.commit();
}

void OfficeUnit::saveAttachmentAtCursor() {
    const QString href = attachmentAtCursor();
    QString name;
    if (!parseAttachmentHref(href, nullptr, &name)) return;
    if (auto path = officeDialogs().saveAttachment(dialogParent(), name)) saveAttachment(href, *path);
}

// ---- tables -----------------------------------------------------------------

bool OfficeUnit::tableMergeCells() {
    if (!has_ || readOnly_) return false;
    QTextCursor c = textCursor();
    QTextTable *t = c.currentTable();
    if (!t || !c.hasSelection()) return false;
    int r0, nr, c0, nc;
    c.selectedTableCells(&r0, &nr, &c0, &nc);
    if (r0 < 0 || nr * nc < 2) return false;
    t->mergeCells(c);
    return true;
}

bool OfficeUnit::tableSplitCell() {
    if (!has_ || readOnly_) return false;
    QTextCursor c = textCursor();
    QTextTable *t = c.currentTable();
    if (!t) return false;
    const QTextTableCell cell = t->cellAt(c);
    if (cell.rowSpan() == 1 && cell.columnSpan() == 1) return false;
    t->splitCell(cell.row(), cell.column(), 1, 1);
    return true;
}

bool OfficeUnit::tableInsertRow(int where) {
    if (!has_ || readOnly_) return false;
    QTextCursor c = textCursor();
    QTextTable *t = c.currentTable();
    if (!t) return false;
    const QTextTableCell cell = t->cellAt(c);
    t->insertRows(where == 1 ? cell.row() : cell.row() + cell.rowSpan(), 1);
    return true;
}

bool OfficeUnit::tableInsertColumn(int where) {
    if (!has_ || readOnly_) return false;
    QTextCursor c = textCursor();
    QTextTable *t = c.currentTable();
    if (!t) return false;
    if (t->columns() >= 63) return false;
    const QTextTableCell cell = t->cellAt(c);
    t->insertColumns(where == 1 ? cell.column() : cell.column() + cell.columnSpan(), 1);
    return true;
}

static void coveredCells(const QTextCursor &c, QTextTable *t, int &r0, int &nr, int &c0, int &nc) {
    c.selectedTableCells(&r0, &nr, &c0, &nc);
    if (r0 < 0) {
        const QTextTableCell a = t->cellAt(c.selectionStart());
        const QTextTableCell b = t->cellAt(c.selectionEnd());
        r0 = std::min(a.row(), b.row());
        nr = std::max(a.row() + a.rowSpan(), b.row() + b.rowSpan()) - r0;
        c0 = std::min(a.column(), b.column());
        nc = std::max(a.column() + a.columnSpan(), b.column() + b.columnSpan()) - c0;
    }
}

bool OfficeUnit::tableDeleteRow() {
    if (!has_ || readOnly_) return false;
    QTextCursor c = textCursor();
    QTextTable *t = c.currentTable();
    if (!t) return false;
    int r0, nr, c0, nc;
    coveredCells(c, t, r0, nr, c0, nc);
    QPointer<QTextTable> guard(t);
    t->removeRows(r0, nr);  // all rows: the table goes
    if (guard && guard->rows() > 0)
        setTextCursor(guard->cellAt(std::min(r0, guard->rows() - 1), std::min(c0, guard->columns() - 1)).firstCursorPosition());
    return true;
}

bool OfficeUnit::tableDeleteColumn() {
    if (!has_ || readOnly_) return false;
    QTextCursor c = textCursor();
    QTextTable *t = c.currentTable();
    if (!t) return false;
    int r0, nr, c0, nc;
    coveredCells(c, t, r0, nr, c0, nc);
    QPointer<QTextTable> guard(t);
    t->removeColumns(c0, nc);
    if (guard && guard->columns() > 0)
        setTextCursor(guard->cellAt(std::min(r0, guard->rows() - 1), std::min(c0, guard->columns() - 1)).firstCursorPosition());
    return true;
}

void OfficeUnit::tableProperties() {
    if (!has_ || readOnly_) return;
    QTextTable *t = textCursor().currentTable();
    if (!t) return;
    QTextTableFormat fmt = t->format();
    TableSpec cur;
    cur.rows = t->rows();
    cur.columns = t->columns();
    cur.border = int(fmt.border());
    cur.padding = int(fmt.cellPadding());
    cur.widthPercent = fmt.width().type() == QTextLength::PercentageLength ? int(fmt.width().rawValue()) : 100;
    auto next = officeDialogs().tableProperties(dialogParent(), cur);
    if (!next) return;
    QPointer<QTextTable> guard(t);
    if (!guard) return;
    fmt.setBorder(std::clamp(next->border, 0, 10));
    fmt.setCellPadding(std::clamp(next->padding, 0, 50));
    fmt.setWidth(QTextLength(QTextLength::PercentageLength, std::clamp(next->widthPercent, 10, 100)));
    guard->setFormat(fmt);
}

}  // namespace yz::office
