// OfficeUnit: the clipboard, and what a paste or a drop puts in.
#include "office/unit.h"

#include "office/body_codec.h"
#include "office/codec.h"
#include "office/picture_file.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>

namespace yz::office {

namespace {

const char* const kFragmentMime = "application/x-yzdoc-fragment";

} // namespace

void OfficeUnit::copy()
{
    if (!has_)
        return;
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return;
    QApplication::clipboard()->setMimeData(mimeForSelection());
}

void OfficeUnit::cut()
{
    if (!has_ || readOnly_)
        return;
    QTextCursor c = textCursor();
    if (!c.hasSelection())
        return;
    copy();
    c.removeSelectedText();
    setTextCursor(c);
}

void OfficeUnit::paste()
{
    if (!has_ || readOnly_)
        return;
    if (const QMimeData* m = QApplication::clipboard()->mimeData())
        insertMime(m);
}

QMimeData* OfficeUnit::mimeForSelection() const
{
    auto* mime = new QMimeData;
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
                QTextTable* t = bc.currentTable();
                QTextCursor nc(b.next());
                const bool sameRow = t && nc.currentTable() == t
                    && t->cellAt(b.position()).row() == t->cellAt(b.next().position()).row()
                    && t->cellAt(b.position()).column() != t->cellAt(b.next().position()).column();
                text += sameRow ? QLatin1Char('\t') : QLatin1Char('\n');
            }
        }
        // A copy of pictures for another unit of ours.
        DocImage img;
        img.body = encodeBody(&tmp);
        for (const QString& n : referencedResources(&tmp))
            if (store_->contains(n))
                img.resources.insert(n, store_->bytes(n));
        mime->setData(QLatin1String(kFragmentMime), serializeImage(img));
        // Other programs get the text without pictures: our resource names
        // mean nothing to them and must not be looked up as files.
        dropForeignPictures(&tmp, ResourceStore{});
        mime->setHtml(tmp.toHtml());
    }
    mime->setText(text);
    return mime;
}

bool OfficeUnit::canInsertMime(const QMimeData* source) const
{
    return source
        && (source->hasFormat(QLatin1String(kFragmentMime)) || source->hasImage() || source->hasUrls()
            || source->hasHtml() || source->hasText());
}

void OfficeUnit::insertMime(const QMimeData* source)
{
    if (!has_ || readOnly_ || !source)
        return;
    QTextCursor c = textCursor();

    // Text the budget cannot take is not put in at all.
    auto putText = [&](const QString& text) {
        if (!affordable(textCost(c, text)))
            return;
        c.insertText(text);
        setTextCursor(c);
    };
    auto insertDoc = [&](OfficeTextDocument& tmp) {
        dropForeignPictures(&tmp, *store_);
        clampLayoutValues(&tmp);
        // Too deep or too costly for the layout, counting where it lands, or pictures past the
        // budget: the text only.
        const int depth = tableDepth(c);
        if (withinLayoutLimits(&tmp) && depth + deepestTable(tmp.rootFrame()) <= kMaxTableDepth
            && affordable(layoutCost(&tmp, depth)) && picturesFit({}, &tmp)) {
            c.insertFragment(QTextDocumentFragment(&tmp));
            setTextCursor(c);
        } else {
            putText(tmp.toPlainText());
        }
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
        for (const QUrl& u : source->urls()) {
            // Only pictures the user dropped from this machine; never the network.
            if (!u.isLocalFile())
                continue;
            const QByteArray bytes = readPictureFile(u.toLocalFile());
            if (!bytes.isEmpty() && insertPictureBytes(bytes, pictureBound()))
                any = true;
        }
        if (any || !source->hasText())
            return;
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
    if (source->hasText())
        putText(source->text());
}

} // namespace yz::office
