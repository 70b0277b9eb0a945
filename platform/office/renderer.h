#pragma once
// The one page layout of a document. Page count, printing, preview and the
// page export all go through it, so they always agree on what a page holds.
// Layout runs once, at a fixed 96 dots per inch, whatever the output device:
// a printer's finer font metrics would otherwise break lines differently.

#include "office/model.h"
#include "office/text_document.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace yz::office {

struct DocumentParts {
    const OfficeTextDocument* body = nullptr;
    PageSetup page;
    QString headerHtml, footerHtml;
    Watermark watermark;
    Background background;
    ResourceStorePtr store;
};

class PageRenderer {
public:
    static constexpr qreal kDpi = 96.0;
    static qreal toPixels(qint32 mm100) { return mm100 / 2540.0 * kDpi; }

    explicit PageRenderer(const DocumentParts& parts);
    ~PageRenderer();

    int pageCount() const;
    QSize pageSize() const; // whole sheet, pixels at 96 dpi
    QSize scaledPageSize(qreal scale) const;
    QRectF bodyRect() const;
    // Draws page `index` (0-based) in 96-dpi sheet coordinates; scale the
    // painter beforehand for other devices. The sheet is not filled first.
    void paintPage(QPainter* p, int index) const;
    // Page on white at `scale` (1.0 = 96 dpi).
    QImage renderPage(int index, qreal scale = 1.0) const;
    // 0-based page that holds a document position.
    int pageOfPosition(int position) const;
    // The laid-out copy (page fields filled in).
    const QTextDocument* layoutDocument() const { return layout_.get(); }

private:
    void paintBand(QPainter* p, const QString& html, int pageNumber, bool top) const;

    DocumentParts parts_;
    QImage device_; // fixes the layout resolution
    std::unique_ptr<OfficeTextDocument> layout_;
    QRectF body_;
    QSize page_;
};

} // namespace yz::office
