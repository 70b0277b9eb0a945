// OfficeUnit: pictures and embedded files at the cursor.
#include "office/unit.h"

#include "office/picture_file.h"
#include "office/renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>

namespace yz::office {

QByteArray readPictureFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFileInfo fi(path);
    if (!fi.isFile() || fi.size() <= 0 || fi.size() > kMaxPictureFile)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kMaxPictureFile + 1);
}

namespace {

QImage attachmentGlyph(const QString& fileName)
{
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

// A picture about to go in, in a document of its own, for the budget.
std::unique_ptr<QTextDocument> holding(const QTextImageFormat& picture)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor(doc.get()).insertImage(picture);
    return doc;
}

} // namespace

QSize OfficeUnit::pictureBound() const
{
    return QSize(int(PageRenderer::toPixels(page_.sheetWidth() - page_.marginLeft - page_.marginRight)),
        int(PageRenderer::toPixels(page_.sheetHeight() - page_.marginTop - page_.marginBottom)));
}

bool OfficeUnit::insertPictureBytes(const QByteArray& bytes, QSize bound)
{
    if (!has_ || readOnly_)
        return false;
    const QString name = store_->add(bytes);
    if (name.isEmpty())
        return false;
    QSize sz = store_->sourceSize(name);
    const QSize page = pictureBound();
    QSize limit = bound.isValid() && !bound.isEmpty() ? bound.boundedTo(page) : page;
    if (sz.width() > limit.width() || sz.height() > limit.height())
        sz = sz.scaled(limit, Qt::KeepAspectRatio);
    sz = sz.expandedTo(QSize(1, 1));
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(sz.width());
    f.setHeight(sz.height());
    if (!picturesFit({}, holding(f).get()))
        return false;
    QTextCursor c = textCursor();
    c.insertImage(f);
    setTextCursor(c);
    return true;
}

bool OfficeUnit::insertPictureFile(int left, int top, int right, int bottom, const QString& path)
{
    const QByteArray bytes = readPictureFile(path);
    if (bytes.isEmpty())
        return false;
    return insertPictureBytes(bytes, QSize(right - left, bottom - top));
}

bool OfficeUnit::insertAttachment(const QString& path)
{
    if (!has_ || readOnly_ || path.isEmpty())
        return false;
    QFileInfo fi(path);
    if (!fi.isFile() || fi.size() <= 0 || fi.size() > kMaxPictureFile)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString res = store_->addAttachment(f.read(kMaxPictureFile + 1));
    if (res.isEmpty())
        return false;
    const QString glyph = store_->addImage(attachmentGlyph(fi.fileName()));
    if (glyph.isEmpty())
        return false;
    const QSize g = store_->sourceSize(glyph);
    QTextImageFormat img;
    img.setName(glyph);
    img.setWidth(g.width());
    img.setHeight(g.height());
    img.setAnchor(true);
    img.setAnchorHref(attachmentHref(res, fi.fileName()));
    if (!picturesFit({}, holding(img).get()))
        return false;
    QTextCursor c = textCursor();
    c.insertImage(img);
    setTextCursor(c);
    return true;
}

QString OfficeUnit::attachmentAtCursor() const
{
    if (!has_)
        return {};
    QTextCursor c = textCursor();
    c.clearSelection();
    // A format is read from the character before a place; the last place is the one before the
    // closing paragraph mark, which characterCount() counts as well.
    const int last = body_->characterCount() - 1;
    for (int pos : {c.position() + 1, c.position()}) {
        if (pos < 1 || pos > last)
            continue;
        QTextCursor probe(body_.get());
        probe.setPosition(pos);
        const QString href = probe.charFormat().anchorHref();
        if (parseAttachmentHref(href, nullptr, nullptr))
            return href;
    }
    return {};
}

bool OfficeUnit::saveAttachment(const QString& href, const QString& path) const
{
    QString res;
    if (path.isEmpty() || !parseAttachmentHref(href, &res, nullptr) || !store_->contains(res))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = store_->bytes(res);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

void OfficeUnit::saveAttachmentAtCursor()
{
    const QString href = attachmentAtCursor();
    QString name;
    if (!parseAttachmentHref(href, nullptr, &name))
        return;
    if (auto path = officeDialogs().saveAttachment(dialogParent(), name))
        saveAttachment(href, *path);
}

} // namespace yz::office
