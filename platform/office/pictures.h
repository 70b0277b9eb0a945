#pragma once
// Pictures in a document's layout. Qt's own image handler decodes a picture whole to lay it
// out whenever the layout has a paint device (as the page renderer's has), and draws it from
// that whole decode: a large picture shown small cost its full size in memory and time at the
// first page count. Our handler takes a picture's size from its format (or its header), and
// draws it from a decode at the size it covers on the device: the screen's pixels in the
// editor, the printer's on paper, the export's in a page picture.
//
// The budget: a document's pictures, each decoded once at the size it is shown, take at most
// what one store keeps decoded. The reader refuses a document past it; the editor declines a
// picture, a paste, a watermark or a background that would pass it.

#include "office/model.h"

#include <QAbstractTextDocumentLayout>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QTextFormat>
#include <QTransform>

class QTextDocument;
class QTextImageFormat;

namespace yz::office {

struct DocumentParts;

class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(
        QPainter* p, const QRectF& rect, QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
};

// Lays out and draws the document's pictures with a PictureHandler.
void installPictureHandler(QTextDocument* doc);

// The size a picture takes in the layout (pixels at 96 dpi), as Qt's own handler gives it:
// the format's width and height, a missing one from the picture's proportions.
QSize shownSize(const QTextImageFormat& format, const ResourceStore* store);
// The device pixels `size` covers under `toDevice`.
QSize deviceSize(const QTransform& toDevice, QSizeF size);
// A picture watermark's and a background picture's size on a page of that set-up (pixels at
// 96 dpi; a tile keeps the picture's own size).
QSizeF watermarkSize(const Watermark& mark, const ResourceStore& store, const PageSetup& page);
QSizeF backgroundSize(const Background& background, const ResourceStore& store, const PageSetup& page);

// Decodes, on several threads, the pictures of `doc` in `area` (layout coordinates) that are
// not decoded yet at the size `toDevice` gives them, so that drawing the area finds them.
void preparePictures(const QTextDocument* doc, const QRectF& area, const QTransform& toDevice);

class PictureBudget {
public:
    static constexpr qint64 kMaxBytes = ResourceStore::kMaxDecodedBytes;
    // Pictures whose own pixels together pass this are refused however small they are shown
    // (the reader's limit on a whole image).
    static constexpr qint64 kMaxSourcePixels = 1000ll * 1000 * 1000;

    explicit PictureBudget(const ResourceStore& store) : store_(store) { }
    // Every picture the document's text shows.
    void addText(const QTextDocument* doc);
    // Every picture format a document holds: for one just built from a byte image, whose
    // formats are all ones its text uses, the same as addText and much faster on long texts.
    void addFormats(const QTextDocument* doc);
    void addHtml(const QString& html);
    // Everything but the body's text: header, footer, watermark and background.
    void addParts(const DocumentParts& parts);
    void addPicture(const QString& name, QSizeF shown);
    qint64 bytes() const { return bytes_; }
    bool affordable() const { return bytes_ <= kMaxBytes && pixels_ <= kMaxSourcePixels; }

private:
    const ResourceStore& store_;
    QSet<QString> names_, decoded_;
    qint64 bytes_ = 0, pixels_ = 0;
};

// Whether a document's pictures fit the budget; `fresh`: its body was just built from a byte
// image, `more`: a document about to be pasted into it.
bool picturesAffordable(const DocumentParts& parts, bool fresh, const QTextDocument* more = nullptr);

} // namespace yz::office
