#include "office/renderer.h"

#include "office/line_breaks.h"
#include "office/pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

namespace yz::office {

namespace {
// Each round moves text only where a number changed width, and two or three settle a document;
// the cap stops one whose numbers would move each other back and forth.
constexpr int kFieldRounds = 8;

QImage layoutDevice()
{
    QImage d(1, 1, QImage::Format_RGB32);
    const int dpm = int(std::lround(PageRenderer::kDpi / 0.0254));
    d.setDotsPerMeterX(dpm);
    d.setDotsPerMeterY(dpm);
    return d;
}
} // namespace

PageRenderer::PageRenderer(const DocumentParts& parts) : parts_(parts), device_(layoutDevice())
{
    const PageSetup& s = parts_.page;
    page_ = QSize(int(std::lround(toPixels(s.sheetWidth()))), int(std::lround(toPixels(s.sheetHeight()))));
    body_ =
        QRectF(toPixels(s.marginLeft), toPixels(s.marginTop), toPixels(s.sheetWidth() - s.marginLeft - s.marginRight),
            toPixels(s.sheetHeight() - s.marginTop - s.marginBottom));
    // The text layout works in 1/64 pixel steps; a page height on that grid
    // makes page k start exactly at k times the height, in layout and drawing.
    body_.setWidth(std::floor(body_.width() * 64) / 64);
    body_.setHeight(std::floor(body_.height() * 64) / 64);
    if (parts_.body) {
        layout_.reset(parts_.body->cloneContent());
    } else {
        layout_ = std::make_unique<OfficeTextDocument>(parts_.store);
    }
    // Qt lays a document out again on every setting below unless its page size is null, and a
    // new document's is not (-1 x -1): for a long table that was three layouts instead of one.
    layout_->setPageSize(QSizeF(0, 0));
    // Counted here rather than taken from the body: a unit without a view does not count its
    // body as it changes (Qt tells only a document with a layout of its changes).
    chooseLineBreaking(layout_.get());
    layout_->setUndoRedoEnabled(false);
    layout_->documentLayout()->setPaintDevice(&device_);
    layout_->setDocumentMargin(0);
    // Page-number fields in the body show the page they land on. A number of another width can
    // move the text after it, and the fields there, to other pages; so the numbers are put in
    // until they all agree with their pages, all of them in one edit (and one layout) a round.
    // The numbers of the last layout of the same body on the same pages go in before the first
    // round, which then usually finds them right.
    const QList<int> last = parts_.body ? parts_.body->lastPageNumbers(body_.size()) : QList<int>();
    if (!last.isEmpty())
        setPageFields(layout_.get(), pageFields(layout_.get()), last);
    layout_->setPageSize(body_.size());
    for (int round = 0; round < kFieldRounds; ++round) {
        const QList<PageField> fields = pageFields(layout_.get());
        QList<int> numbers;
        bool agree = true;
        for (const PageField& f : fields) {
            numbers.append(pageOfPosition(f.position) + 1);
            agree = agree && f.text == QString::number(numbers.last());
        }
        if (agree) {
            if (parts_.body && !fields.isEmpty())
                parts_.body->keepPageNumbers(numbers, body_.size());
            break;
        }
        setPageFields(layout_.get(), fields, numbers);
    }
}

PageRenderer::~PageRenderer() = default;

int PageRenderer::pageCount() const
{
    return std::max(1, layout_->pageCount());
}
QSize PageRenderer::pageSize() const
{
    return page_;
}
QRectF PageRenderer::bodyRect() const
{
    return body_;
}

int PageRenderer::pageOfPosition(int position) const
{
    const QTextBlock b = layout_->findBlock(position);
    if (!b.isValid())
        return 0;
    const QRectF r = layout_->documentLayout()->blockBoundingRect(b);
    qreal y = r.top();
    if (QTextLayout* tl = b.layout()) {
        const QTextLine line = tl->lineForTextPosition(position - b.position());
        if (line.isValid())
            y += line.y();
    }
    return std::clamp(int(y / body_.height()), 0, pageCount() - 1);
}

void PageRenderer::paintBand(QPainter* p, const QString& html, int pageNumber, bool top) const
{
    if (html.isEmpty())
        return;
    OfficeTextDocument band(parts_.store);
    band.setHtml(html);
    clampLayoutValues(&band);
    chooseLineBreaking(&band);
    fillPageFields(&band, pageNumber);
    band.documentLayout()->setPaintDevice(const_cast<QImage*>(&device_));
    band.setDocumentMargin(0);
    band.setTextWidth(body_.width());
    const qreal h = band.size().height();
    const qreal y =
        top ? toPixels(parts_.page.headerDistance) : page_.height() - toPixels(parts_.page.footerDistance) - h;
    p->save();
    p->translate(body_.left(), y);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.clip = QRectF(0, 0, body_.width(), h);
    preparePictures(&band, ctx.clip, p->deviceTransform());
    band.documentLayout()->draw(p, ctx);
    p->restore();
}

void PageRenderer::paintPage(QPainter* p, int index) const
{
    const QRectF sheet(QPointF(0, 0), QSizeF(page_));
    p->save();
    p->setClipRect(sheet);

    // Pictures are decoded at the size they cover on the device; a tile keeps its own size.
    const Background& bg = parts_.background;
    if (bg.mode != Background::None && parts_.store) {
        const QSizeF size = backgroundSize(bg, *parts_.store, parts_.page);
        const QImage img = parts_.store->picture(
            bg.resource, bg.mode == Background::Tile ? size.toSize() : deviceSize(p->deviceTransform(), size));
        if (!img.isNull()) {
            if (bg.mode == Background::Tile)
                p->drawTiledPixmap(sheet, QPixmap::fromImage(img));
            else
                p->drawImage(sheet, img);
        }
    }

    const Watermark& wm = parts_.watermark;
    if (wm.kind == Watermark::Text) {
        p->save();
        p->translate(sheet.center());
        p->rotate(wm.angle);
        QFont f(wm.family);
        f.setPixelSize(std::max(1, int(wm.sizePt * kDpi / 72.0)));
        p->setFont(f);
        p->setOpacity(wm.opacity / 100.0);
        p->setPen(QColor::fromRgba(wm.color));
        const QRectF box(-sheet.width(), -sheet.height() / 2, sheet.width() * 2, sheet.height());
        p->drawText(box, Qt::AlignCenter, wm.text);
        p->restore();
    } else if (wm.kind == Watermark::Picture && parts_.store) {
        const QSizeF sz = watermarkSize(wm, *parts_.store, parts_.page);
        const QImage img = parts_.store->picture(wm.resource, deviceSize(p->deviceTransform(), sz));
        if (!img.isNull()) {
            QRectF r(QPointF(0, 0), sz);
            r.moveCenter(sheet.center());
            p->save();
            p->setOpacity(wm.washout ? 0.25 : 1.0);
            p->drawImage(r, img);
            p->restore();
        }
    }

    paintBand(p, parts_.headerHtml, index + 1, true);

    p->save();
    const qreal pageH = body_.height();
    p->translate(body_.left(), body_.top() - index * pageH);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.clip = QRectF(0, index * pageH, body_.width(), pageH);
    p->setClipRect(ctx.clip);
    preparePictures(layout_.get(), ctx.clip, p->deviceTransform());
    layout_->documentLayout()->draw(p, ctx);
    p->restore();

    paintBand(p, parts_.footerHtml, index + 1, false);
    p->restore();
}

QSize PageRenderer::scaledPageSize(qreal scale) const
{
    return QSize(int(std::lround(page_.width() * scale)), int(std::lround(page_.height() * scale)));
}

QImage PageRenderer::renderPage(int index, qreal scale) const
{
    QImage img(scaledPageSize(scale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    paintPage(&p, index);
    return img;
}

} // namespace yz::office
