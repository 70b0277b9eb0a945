#include "office/pictures.h"

#include "office/renderer.h"
#include "office/text_document.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <vector>

namespace yz::office {

namespace {

qint64 pixelBytes(QSize s)
{
    return qint64(s.width()) * s.height() * 4;
}

const ResourceStore* storeOf(const QTextDocument* doc)
{
    const auto* d = qobject_cast<const OfficeTextDocument*>(doc);
    return d ? d->store().get() : nullptr;
}

// Drawn for a name the store does not hold (the reader refuses such a document; a paste
// drops them), so that nothing is ever looked up as a file.
const QImage& placeholder()
{
    static const QImage img = [] {
        QImage i(16, 16, QImage::Format_RGB32);
        i.fill(QColor(0xd0, 0xd0, 0xd0));
        return i;
    }();
    return img;
}

// Qt's handler scales a picture by the layout device's resolution over the screen's; ours
// does the same, so that no page breaks anywhere else than it did.
qreal layoutScale(const QTextDocument* doc)
{
    const QPaintDevice* device = doc->documentLayout()->paintDevice();
    if (!device)
        return 1;
    int screenDpi = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        screenDpi = 96;
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        screenDpi = qRound(s->logicalDotsPerInchY());
    return qreal(device->logicalDpiY()) / qreal(screenDpi);
}

QSizeF layoutSize(const QTextDocument* doc, const QTextImageFormat& format)
{
    return QSizeF(shownSize(format, storeOf(doc)) * layoutScale(doc));
}

QSize decodedSize(QSizeF shown, QSize source)
{
    return deviceSize(QTransform(), shown).boundedTo(source).expandedTo(QSize(1, 1));
}

} // namespace

// ---- the store's decoded pictures -----------------------------------------------------

QString ResourceStore::decodedKey(const QString& name, QSize size)
{
    return name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

QSize ResourceStore::sourceSize(const QString& name) const
{
    auto it = sizes_.constFind(name);
    if (it != sizes_.constEnd())
        return *it;
    if (isAttachmentName(name) || !contains(name))
        return {};
    const QSize size = peekSize(bytes_.value(name));
    sizes_.insert(name, size);
    return size;
}

QSize ResourceStore::decodeSize(const QString& name, QSize size) const
{
    const QSize own = sourceSize(name);
    if (!own.isValid() || own.isEmpty() || !size.isValid())
        return {};
    return size.boundedTo(own).expandedTo(QSize(1, 1));
}

void ResourceStore::makeRoom(qint64 bytes) const
{
    while (!decoded_.isEmpty() && decodedBytes_ + bytes > kMaxDecodedBytes) {
        auto oldest = std::min_element(
            decoded_.begin(), decoded_.end(), [](const Decoded& a, const Decoded& b) { return a.used < b.used; });
        decodedBytes_ -= oldest->image.sizeInBytes();
        decoded_.erase(oldest);
    }
}

void ResourceStore::keepDecoded(const QString& key, const QImage& image) const
{
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        decodedBytes_ -= it->image.sizeInBytes();
        decoded_.erase(it);
    }
    makeRoom(image.sizeInBytes());
    decoded_.insert(key, Decoded{image, ++uses_});
    decodedBytes_ += image.sizeInBytes();
}

QImage ResourceStore::picture(const QString& name, QSize size) const
{
    const QSize target = decodeSize(name, size);
    if (!target.isValid())
        return {};
    const QString key = decodedKey(name, target);
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        it->used = ++uses_;
        return it->image;
    }
    makeRoom(pixelBytes(target)); // before the decode, so that the two never add up
    const QImage img = decode(bytes_.value(name), nullptr, target);
    keepDecoded(key, img); // a picture that does not decode is not tried again
    return img;
}

void ResourceStore::preparePictures(const QList<PictureRequest>& wanted) const
{
    struct Job {
        QString key;
        QByteArray bytes;
        QSize size;
        QImage image;
    };
    std::vector<Job> jobs;
    QSet<QString> seen;
    qint64 total = 0;
    for (const PictureRequest& r : wanted) {
        const QSize size = decodeSize(r.name, r.size);
        if (!size.isValid())
            continue;
        QString key = decodedKey(r.name, size);
        if (auto it = decoded_.find(key); it != decoded_.end()) {
            it->used = ++uses_; // about to be drawn: not the one to let go for the others
            continue;
        }
        if (seen.contains(key))
            continue;
        // No more than the cache keeps with room to spare: the rest is decoded as it is drawn.
        if (total + pixelBytes(size) > kMaxDecodedBytes / 2)
            break;
        total += pixelBytes(size);
        seen.insert(key);
        jobs.push_back(Job{std::move(key), bytes_.value(r.name), size, {}});
    }
    if (jobs.size() < 2) // one is decoded where it is drawn
        return;
    makeRoom(total);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            jobs[i].image = decode(jobs[i].bytes, nullptr, jobs[i].size);
    };
    // The calling thread takes pictures too.
    const auto helpers = std::min<std::ptrdiff_t>(std::ptrdiff_t(jobs.size()) - 1, pictureThreads().maxThreadCount());
    std::latch done(helpers);
    for (std::ptrdiff_t t = 0; t < helpers; ++t)
        pictureThreads().start([&] {
            work();
            done.count_down();
        });
    work();
    done.wait();
    for (const Job& j : jobs)
        keepDecoded(j.key, j.image);
}

// ---- layout and drawing ---------------------------------------------------------------

QSizeF PictureHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    return layoutSize(doc, format.toImageFormat());
}

void PictureHandler::drawObject(QPainter* p, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format)
{
    const ResourceStore* store = storeOf(doc);
    const QImage img =
        store ? store->picture(format.toImageFormat().name(), deviceSize(p->deviceTransform(), rect.size())) : QImage();
    p->drawImage(rect, img.isNull() ? placeholder() : img);
}

void installPictureHandler(QTextDocument* doc)
{
    // Qt makes the layout when it is first asked for; making it here would lay the document
    // out on every edit while it is built. The handler goes in as the layout is made, before
    // its first layout.
    QObject::connect(doc, &QTextDocument::documentLayoutChanged, doc, [doc] {
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        layout->registerHandler(QTextFormat::ImageObject, new PictureHandler(layout));
    });
}

QSize shownSize(const QTextImageFormat& format, const ResourceStore* store)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width()), height = qRound(format.height());
    QSize size(width, height);
    if (!hasWidth || !hasHeight) {
        QSize own = store ? store->sourceSize(format.name()) : QSize();
        if (!own.isValid() || own.isEmpty())
            own = placeholder().size();
        if (!hasWidth)
            size.setWidth(hasHeight ? qRound(height * (own.width() / qreal(own.height()))) : own.width());
        if (!hasHeight)
            size.setHeight(hasWidth ? qRound(width * (own.height() / qreal(own.width()))) : own.height());
    }
    return size;
}

QSize deviceSize(const QTransform& toDevice, QSizeF size)
{
    const qreal sx = std::hypot(toDevice.m11(), toDevice.m12()), sy = std::hypot(toDevice.m21(), toDevice.m22());
    return QSize(std::max(1, qRound(size.width() * sx)), std::max(1, qRound(size.height() * sy)));
}

QSizeF watermarkSize(const Watermark& mark, const ResourceStore& store, const PageSetup& page)
{
    const QSizeF source = store.sourceSize(mark.resource);
    const QSizeF body(PageRenderer::toPixels(page.sheetWidth() - page.marginLeft - page.marginRight),
        PageRenderer::toPixels(page.sheetHeight() - page.marginTop - page.marginBottom));
    QSizeF size = source * (mark.scale / 100.0);
    if (size.width() > body.width() || size.height() > body.height())
        size = source.scaled(body, Qt::KeepAspectRatio);
    return size;
}

QSizeF backgroundSize(const Background& background, const ResourceStore& store, const PageSetup& page)
{
    if (background.mode != Background::Stretch)
        return store.sourceSize(background.resource);
    return QSizeF(PageRenderer::toPixels(page.sheetWidth()), PageRenderer::toPixels(page.sheetHeight()));
}

void preparePictures(const QTextDocument* doc, const QRectF& area, const QTransform& toDevice)
{
    const ResourceStore* store = storeOf(doc);
    if (!store || store->all().isEmpty())
        return;
    const QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const int from = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
    const int to = layout->hitTest(area.bottomRight(), Qt::FuzzyHit);
    QList<ResourceStore::PictureRequest> wanted;
    for (QTextBlock b = doc->findBlock(std::max(0, from)); b.isValid() && (to < 0 || b.position() <= to);
         b = b.next()) {
        const qreal top = layout->blockBoundingRect(b).top();
        const QTextLayout* lines = b.layout();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (!f.isImageFormat())
                continue;
            // A paragraph may run over several pages: only the lines in the area are drawn.
            const QTextLine line = lines ? lines->lineForTextPosition(fragment.position() - b.position()) : QTextLine();
            if (line.isValid() && (top + line.y() > area.bottom() || top + line.y() + line.height() < area.top()))
                continue;
            wanted.append({f.toImageFormat().name(), deviceSize(toDevice, layoutSize(doc, f.toImageFormat()))});
        }
    }
    store->preparePictures(wanted);
}

// ---- the budget -----------------------------------------------------------------------

void PictureBudget::addPicture(const QString& name, QSizeF shown)
{
    const QSize own = store_.sourceSize(name);
    if (!own.isValid() || own.isEmpty())
        return; // not a picture of the store: the reader refuses it on its own
    if (!names_.contains(name)) {
        names_.insert(name);
        pixels_ += qint64(own.width()) * own.height();
    }
    const QSize size = decodedSize(shown, own);
    const QString key = ResourceStore::decodedKey(name, size);
    if (decoded_.contains(key))
        return;
    decoded_.insert(key);
    bytes_ += pixelBytes(size);
}

void PictureBudget::addText(const QTextDocument* doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                addPicture(f.toImageFormat().name(), shownSize(f.toImageFormat(), &store_));
        }
}

void PictureBudget::addFormats(const QTextDocument* doc)
{
    for (const QTextFormat& f : doc->allFormats())
        if (f.isImageFormat())
            addPicture(f.toImageFormat().name(), shownSize(f.toImageFormat(), &store_));
}

void PictureBudget::addHtml(const QString& html)
{
    // Qt's import makes pictures of img elements only (the reader refuses backgrounds); most
    // bands have none and need no import here.
    if (!html.contains(QLatin1String("img"), Qt::CaseInsensitive))
        return;
    OfficeTextDocument probe(nullptr);
    probe.setHtml(html);
    addFormats(&probe);
}

void PictureBudget::addParts(const DocumentParts& parts)
{
    addHtml(parts.headerHtml);
    addHtml(parts.footerHtml);
    if (parts.watermark.kind == Watermark::Picture)
        addPicture(parts.watermark.resource, watermarkSize(parts.watermark, store_, parts.page));
    if (parts.background.mode != Background::None)
        addPicture(parts.background.resource, backgroundSize(parts.background, store_, parts.page));
}

bool picturesAffordable(const DocumentParts& parts, bool fresh, const QTextDocument* more)
{
    if (!parts.store)
        return true;
    PictureBudget budget(*parts.store);
    if (parts.body)
        fresh ? budget.addFormats(parts.body) : budget.addText(parts.body);
    if (more)
        budget.addText(more);
    budget.addParts(parts);
    return budget.affordable();
}

} // namespace yz::office
