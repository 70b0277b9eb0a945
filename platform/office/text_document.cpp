#include "office/text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

namespace yz::office {

OfficeTextDocument::OfficeTextDocument(ResourceStorePtr store, QObject *parent)
    : QTextDocument(parent), store_(std::move(store)) {
    configureDocument(this);
}

QVariant OfficeTextDocument::loadResource(int type, const QUrl &name) {
    if (type != QTextDocument::ImageResource) return {};
    const QString n = name.toString();
    if (store_) {
        QImage img = store_->image(n);
        if (!img.isNull()) return img;
    }
    // An unknown name must still resolve to something: an empty answer would
    // make Qt's image handler try the name as a file.
    QImage placeholder(16, 16, QImage::Format_ARGB32);
    placeholder.fill(QColor(0xd0, 0xd0, 0xd0));
    return placeholder;
}

OfficeTextDocument *OfficeTextDocument::cloneContent(QObject *parent) const {
    auto *doc = new OfficeTextDocument(store_, parent);
    if (!isEmpty()) QTextCursor(doc).insertFragment(QTextDocumentFragment(this));
    doc->rootFrame()->setFrameFormat(rootFrame()->frameFormat());
    doc->setDocumentMargin(documentMargin());
    return doc;
}

void configureDocument(QTextDocument *doc) {
    QFont f(defaultFontFamily());
    f.setPointSizeF(kDefaultFontPt);
    f.setStyleHint(QFont::SansSerif);
    doc->setDefaultFont(f);
    doc->setDocumentMargin(4);
    doc->setUndoRedoEnabled(true);
    doc->setMetaInformation(QTextDocument::DocumentTitle, QString());
}

static void forEachImage(const QTextDocument *doc, const std::function<void(const QTextFragment &)> &fn) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat()) fn(f);
        }
    }
}

QSet<QString> referencedPictures(const QTextDocument *doc) {
    QSet<QString> names;
    forEachImage(doc, [&](const QTextFragment &f) { names.insert(f.charFormat().toImageFormat().name()); });
    return names;
}

QSet<QString> referencedResources(const QTextDocument *doc) {
    QSet<QString> names = referencedPictures(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString res;
            if (f.isValid() && parseAttachmentHref(f.charFormat().anchorHref(), &res, nullptr)) names.insert(res);
        }
    return names;
}

QString attachmentHref(const QString &resource, const QString &fileName) {
    return resource + QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

bool parseAttachmentHref(const QString &href, QString *resource, QString *fileName) {
    const int hash = href.indexOf(QLatin1Char('#'));
    const QString res = hash < 0 ? href : href.left(hash);
    if (!ResourceStore::isAttachmentName(res)) return false;
    if (resource) *resource = res;
    if (fileName) *fileName = hash < 0 ? QString() : QUrl::fromPercentEncoding(href.mid(hash + 1).toLatin1());
    return true;
}

bool allPicturesKnown(const QTextDocument *doc, const ResourceStore &store) {
    bool ok = true;
    forEachImage(doc, [&](const QTextFragment &f) {
        if (!store.contains(f.charFormat().toImageFormat().name())) ok = false;
    });
    // Backgrounds of frames, tables or cells could also name a file.
    for (QTextBlock b = doc->begin(); b.isValid() && ok; b = b.next())
        if (b.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl)) ok = false;
    return ok;
}

int tableDepth(const QTextCursor &c) {
    int depth = 0;
    for (QTextFrame *f = c.currentFrame(); f; f = f->parentFrame())
        if (qobject_cast<QTextTable *>(f)) ++depth;
    return depth;
}

int deepestTable(const QTextFrame *frame) {
    int best = 0;
    for (QTextFrame *child : frame->childFrames())
        best = std::max(best, deepestTable(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
    return best;
}

bool withinLayoutLimits(const QTextDocument *doc) {
    if (deepestTable(doc->rootFrame()) > kMaxTableDepth) return false;
    bool ok = true;
    forEachImage(doc, [&](const QTextFragment &f) {
        const QTextImageFormat im = f.charFormat().toImageFormat();
        if (im.width() > kMaxPictureSide || im.height() > kMaxPictureSide) ok = false;
    });
    return ok;
}

void dropForeignPictures(QTextDocument *doc, const ResourceStore &store) {
    QList<QPair<int, int>> spans;
    forEachImage(doc, [&](const QTextFragment &f) {
        if (!store.contains(f.charFormat().toImageFormat().name())) spans.append({f.position(), f.length()});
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

QTextCharFormat pageFieldFormat(const QTextCharFormat &base) {
    QTextCharFormat f = base;
    f.setAnchor(true);
    f.setAnchorHref(QLatin1String(kPageFieldHref));
    f.setFontUnderline(base.fontUnderline());
    if (!base.hasProperty(QTextFormat::ForegroundBrush)) f.setForeground(QColor(Qt::black));
    return f;
}

void fillPageFields(QTextDocument *doc, int pageNumber) {
    QList<QPair<int, int>> spans;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().anchorHref() == QLatin1String(kPageFieldHref))
                spans.append({f.position(), f.length()});
        }
    QTextCursor c(doc);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        const QTextCharFormat fmt = c.charFormat();
        c.insertText(QString::number(pageNumber), fmt);
    }
}

}  // namespace yz::office
