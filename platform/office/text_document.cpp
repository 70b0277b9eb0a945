#include "office/text_document.h"

#include "office/pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace yz::office {

OfficeTextDocument::OfficeTextDocument(ResourceStorePtr store, QObject* parent)
    : QTextDocument(parent), store_(std::move(store))
{
    configureDocument(this);
    installPictureHandler(this);
}

QVariant OfficeTextDocument::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    const QString n = name.toString();
    if (store_) {
        QImage img = store_->image(n);
        if (!img.isNull())
            return img;
    }
    // An unknown name must still resolve to something: an empty answer would
    // make Qt's image handler try the name as a file.
    QImage placeholder(16, 16, QImage::Format_ARGB32);
    placeholder.fill(QColor(0xd0, 0xd0, 0xd0));
    return placeholder;
}

OfficeTextDocument* OfficeTextDocument::cloneContent(QObject* parent) const
{
    auto* doc = new OfficeTextDocument(store_, parent);
    if (!isEmpty())
        QTextCursor(doc).insertFragment(QTextDocumentFragment(this));
    doc->rootFrame()->setFrameFormat(rootFrame()->frameFormat());
    doc->setDocumentMargin(documentMargin());
    return doc;
}

QList<int> OfficeTextDocument::lastPageNumbers(QSizeF page) const
{
    return pageNumbersRevision_ == revision() && pageNumbersPage_ == page ? pageNumbers_ : QList<int>();
}

void OfficeTextDocument::keepPageNumbers(const QList<int>& numbers, QSizeF page) const
{
    pageNumbers_ = numbers;
    pageNumbersPage_ = page;
    pageNumbersRevision_ = revision();
}

void configureDocument(QTextDocument* doc)
{
    QFont f(defaultFontFamily());
    f.setPointSizeF(kDefaultFontPt);
    f.setStyleHint(QFont::SansSerif);
    doc->setDefaultFont(f);
    doc->setDocumentMargin(4);
    doc->setUndoRedoEnabled(true);
    doc->setMetaInformation(QTextDocument::DocumentTitle, QString());
}

static void forEachImage(const QTextDocument* doc, const std::function<void(const QTextFragment&)>& fn)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                fn(f);
        }
    }
}

QSet<QString> referencedPictures(const QTextDocument* doc)
{
    QSet<QString> names;
    forEachImage(doc, [&](const QTextFragment& f) { names.insert(f.charFormat().toImageFormat().name()); });
    return names;
}

QSet<QString> referencedResources(const QTextDocument* doc)
{
    QSet<QString> names = referencedPictures(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString res;
            if (f.isValid() && parseAttachmentHref(f.charFormat().anchorHref(), &res, nullptr))
                names.insert(res);
        }
    return names;
}

QString attachmentHref(const QString& resource, const QString& fileName)
{
    return resource + QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

bool parseAttachmentHref(const QString& href, QString* resource, QString* fileName)
{
    const int hash = href.indexOf(QLatin1Char('#'));
    const QString res = hash < 0 ? href : href.left(hash);
    if (!ResourceStore::isAttachmentName(res))
        return false;
    if (resource)
        *resource = res;
    if (fileName)
        *fileName = hash < 0 ? QString() : QUrl::fromPercentEncoding(href.mid(hash + 1).toLatin1());
    return true;
}

bool allPicturesKnown(const QTextDocument* doc, const ResourceStore& store)
{
    bool ok = true;
    forEachImage(doc, [&](const QTextFragment& f) {
        if (!store.contains(f.charFormat().toImageFormat().name()))
            ok = false;
    });
    // Backgrounds of frames, tables or cells could also name a file.
    for (QTextBlock b = doc->begin(); b.isValid() && ok; b = b.next())
        if (b.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl))
            ok = false;
    return ok;
}

int tableDepth(const QTextCursor& c)
{
    int depth = 0;
    for (QTextFrame* f = c.currentFrame(); f; f = f->parentFrame())
        if (qobject_cast<QTextTable*>(f))
            ++depth;
    return depth;
}

int deepestTable(const QTextFrame* frame)
{
    int best = 0;
    for (QTextFrame* child : frame->childFrames())
        best = std::max(best, deepestTable(child) + (qobject_cast<QTextTable*>(child) ? 1 : 0));
    return best;
}

bool withinLayoutLimits(const QTextDocument* doc)
{
    if (deepestTable(doc->rootFrame()) > kMaxTableDepth)
        return false;
    bool ok = true;
    forEachImage(doc, [&](const QTextFragment& f) {
        const QTextImageFormat im = f.charFormat().toImageFormat();
        if (im.width() > kMaxPictureSide || im.height() > kMaxPictureSide)
            ok = false;
    });
    return ok;
}

bool formatsAcceptable(const QTextDocument* doc, const ResourceStore& store)
{
    if (deepestTable(doc->rootFrame()) > kMaxTableDepth)
        return false;
    for (const QTextFormat& f : doc->allFormats()) {
        if (f.isBlockFormat() && f.hasProperty(QTextFormat::BackgroundImageUrl))
            return false;
        if (!f.isImageFormat())
            continue;
        const QTextImageFormat im = f.toImageFormat();
        if (!store.contains(im.name()) || im.width() > kMaxPictureSide || im.height() > kMaxPictureSide)
            return false;
    }
    return true;
}

namespace {

constexpr qreal kMaxSpacing = 200; // padding, spacing, border, in pixels
constexpr qreal kMaxMargin = 2000;
constexpr qreal kMaxLength = 20000;

bool clampReal(QTextFormat& f, int property, qreal max)
{
    if (!f.hasProperty(property))
        return false;
    const qreal v = f.doubleProperty(property);
    if (v >= 0 && v <= max)
        return false;
    f.setProperty(property, std::clamp<qreal>(std::isfinite(v) ? v : 0, 0, max));
    return true;
}

bool clampLength(QTextFormat& f, int property)
{
    if (!f.hasProperty(property))
        return false;
    const QTextLength l = f.lengthProperty(property);
    if (l.type() != QTextLength::FixedLength || (l.rawValue() >= 0 && l.rawValue() <= kMaxLength))
        return false;
    f.setProperty(property, QTextLength(QTextLength::FixedLength, std::clamp<qreal>(l.rawValue(), 0, kMaxLength)));
    return true;
}

bool clampFrameFormat(QTextFormat& f)
{
    bool changed = false;
    for (int p : {int(QTextFormat::FrameBorder), int(QTextFormat::TableCellPadding), int(QTextFormat::TableCellSpacing),
             int(QTextFormat::FramePadding), int(QTextFormat::TableCellTopPadding),
             int(QTextFormat::TableCellBottomPadding), int(QTextFormat::TableCellLeftPadding),
             int(QTextFormat::TableCellRightPadding), int(QTextFormat::TableCellTopBorder),
             int(QTextFormat::TableCellBottomBorder), int(QTextFormat::TableCellLeftBorder),
             int(QTextFormat::TableCellRightBorder)})
        changed |= clampReal(f, p, kMaxSpacing);
    for (int p : {int(QTextFormat::FrameMargin), int(QTextFormat::FrameTopMargin), int(QTextFormat::FrameBottomMargin),
             int(QTextFormat::FrameLeftMargin), int(QTextFormat::FrameRightMargin)})
        changed |= clampReal(f, p, kMaxMargin);
    changed |= clampLength(f, QTextFormat::FrameWidth);
    changed |= clampLength(f, QTextFormat::FrameHeight);
    return changed;
}

bool clampFrames(QTextFrame* frame)
{
    bool changed = false;
    for (QTextFrame* child : frame->childFrames()) {
        QTextFrameFormat ff = child->frameFormat();
        if (clampFrameFormat(ff)) {
            child->setFrameFormat(ff);
            changed = true;
        }
        if (auto* t = qobject_cast<QTextTable*>(child)) {
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    QTextTableCell cell = t->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QTextCharFormat cf = cell.format();
                    if (clampFrameFormat(cf)) {
                        cell.setFormat(cf);
                        changed = true;
                    }
                }
        }
        changed |= clampFrames(child);
    }
    return changed;
}

} // namespace

bool clampLayoutValues(QTextDocument* doc)
{
    bool changed = clampFrames(doc->rootFrame());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextFormat bf = b.blockFormat();
        bool c = false;
        for (int p : {int(QTextFormat::BlockTopMargin), int(QTextFormat::BlockBottomMargin),
                 int(QTextFormat::BlockLeftMargin), int(QTextFormat::BlockRightMargin), int(QTextFormat::TextIndent)})
            c |= clampReal(bf, p, kMaxMargin);
        if (bf.hasProperty(QTextFormat::BlockIndent) && bf.intProperty(QTextFormat::BlockIndent) > 50) {
            bf.setProperty(QTextFormat::BlockIndent, 50);
            c = true;
        }
        if (c) {
            QTextCursor(b).setBlockFormat(bf.toBlockFormat());
            changed = true;
        }
    }
    return changed;
}

void dropForeignPictures(QTextDocument* doc, const ResourceStore& store)
{
    QList<QPair<int, int>> spans;
    forEachImage(doc, [&](const QTextFragment& f) {
        if (!store.contains(f.charFormat().toImageFormat().name()))
            spans.append({f.position(), f.length()});
    });
    QTextCursor c(doc);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl)) {
            QTextCursor bc(b);
            QTextBlockFormat bf = b.blockFormat();
            bf.clearProperty(QTextFormat::BackgroundImageUrl);
            bc.setBlockFormat(bf);
        }
    }
}

QTextCharFormat pageFieldFormat(const QTextCharFormat& base)
{
    QTextCharFormat f = base;
    f.setAnchor(true);
    f.setAnchorHref(QLatin1String(kPageFieldHref));
    f.setFontUnderline(base.fontUnderline());
    if (!base.hasProperty(QTextFormat::ForegroundBrush))
        f.setForeground(QColor(Qt::black));
    return f;
}

QList<PageField> pageFields(const QTextDocument* doc)
{
    QList<PageField> fields;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().anchorHref() == QLatin1String(kPageFieldHref))
                fields.append({f.position(), f.text()});
        }
    return fields;
}

void setPageFields(QTextDocument* doc, const QList<PageField>& fields, const QList<int>& numbers)
{
    QTextCursor c(doc);
    c.beginEditBlock();
    // From the last one, so that the positions before stay as they were.
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        const QString number = QString::number(numbers.value(i));
        if (fields[i].text == number)
            continue;
        c.setPosition(fields[i].position);
        c.setPosition(fields[i].position + int(fields[i].text.size()), QTextCursor::KeepAnchor);
        c.insertText(number, c.charFormat());
    }
    c.endEditBlock();
}

void fillPageFields(QTextDocument* doc, int pageNumber)
{
    const QList<PageField> fields = pageFields(doc);
    setPageFields(doc, fields, QList<int>(fields.size(), pageNumber));
}

} // namespace yz::office
