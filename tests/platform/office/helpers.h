#pragma once
#include "office/document.h"

#include <QImage>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

namespace yz::office::test {

// Dialog answers scripted by a test; an unscripted dialog is cancelled.
class FakeDialogs : public OfficeDialogs {
public:
    std::optional<TableSpec> table, tableProps;
    std::optional<WatermarkChoice> mark;
    std::optional<QString> picture, object, symbolText;
    std::optional<PageSetup> page;
    std::optional<QString> header, footer;
    std::optional<QFont> fontAnswer;
    std::optional<QColor> colorAnswer;
    QStringList calls;

    std::optional<TableSpec> insertTable(QWidget*) override
    {
        calls << "table";
        return table;
    }
    std::optional<TableSpec> tableProperties(QWidget*, const TableSpec&) override
    {
        calls << "tableProps";
        return tableProps;
    }
    std::optional<WatermarkChoice> watermark(QWidget*, const Watermark&) override
    {
        calls << "watermark";
        return mark;
    }
    std::optional<QString> insertPicture(QWidget*) override
    {
        calls << "picture";
        return picture;
    }
    std::optional<QString> insertObject(QWidget*) override
    {
        calls << "object";
        return object;
    }
    std::optional<PageSetup> pageSetup(QWidget*, const PageSetup&) override
    {
        calls << "page";
        return page;
    }
    std::optional<QString> symbol(QWidget*) override
    {
        calls << "symbol";
        return symbolText;
    }
    std::optional<QString> headerFooter(QWidget*, bool f, const QString&) override
    {
        calls << (f ? "footer" : "header");
        return f ? footer : header;
    }
    std::optional<QFont> font(QWidget*, const QFont&) override
    {
        calls << "font";
        return fontAnswer;
    }
    std::optional<QColor> color(QWidget*, const QColor&) override
    {
        calls << "color";
        return colorAnswer;
    }
    std::optional<QString> saveAs;
    QString suggested;
    std::optional<QString> saveAttachment(QWidget*, const QString& s) override
    {
        calls << "saveAttachment";
        suggested = s;
        return saveAs;
    }
};

// Writes a small picture file of one colour; returns its path.
QString writePicture(
    const QString& dir, const QString& name, QColor color, QSize size = {40, 30}, const char* format = "png");
// A picture that does not compress (realistic sizes).
QByteArray noisyPictureBytes(quint32 seed, QSize size);
QByteArray pictureBytes(QColor color, QSize size = {40, 30}, const char* format = "png");
// Header/footer HTML holding text and a page-number field.
QString bandWithPageNumber(const QString& text);
// Counts pixels close to a colour.
int countColor(const QImage& img, QColor c, int tolerance = 40);
// A document of `pages` pages (explicit page breaks) with `pictures` pictures.
void fillLongDocument(OfficeUnit& u, int pages, int pictures);

// HTML of one table of rows x columns cells of one letter each, `more` letters more in the first.
QString htmlTable(int rows, int columns, int more = 0);
// HTML of one numbered list of `items` items.
QString htmlList(int items);
// A version 1 image of this body; a current image of one paragraph with this header and footer.
QByteArray version1Image(const QString& bodyHtml);
QByteArray imageWithBands(const QString& header, const QString& footer);
// The HTML parts of each costly shape at their budget (a version 1 body at kMaxLayoutWork, the
// header and footer together at kMaxBandWork), and one step past it.
struct HtmlShape {
    const char* name;
    std::function<QByteArray(int step)> image; // step 0: the largest accepted, 1: one step past
};
const std::vector<HtmlShape>& largestHtmlShapes();

// Peak resident memory of this process in KiB (the kernel's high-water mark), and starting it
// afresh from what is resident now (where the kernel allows it; what was freed before is given
// back first, so it does not count).
qint64 peakResidentKiB();
void restartPeakCount();

// A large picture in true colour (PNG or JPEG): the left half `left`, the right half `right`,
// with `noise` of the pixels changed a little (0 keeps the halves flat and the file small).
QByteArray largePicture(QSize size, QColor left, QColor right, double noise = 0, const char* format = "png");
// The same picture with a comment added, so that its bytes (and its name) differ.
QByteArray distinctCopy(const QByteArray& picture, int n);
// A picture in a body, shown at `shown` (pixels at 96 dpi).
struct ShownPicture {
    QByteArray bytes;
    QSize shown;
};
// A byte image whose body is the given pictures in one paragraph, in order.
QByteArray picturesImage(const QList<ShownPicture>& pictures);
// The largest sets of pictures the reader takes (step 0), each exactly the budget of pictures
// decoded at their shown sizes, and one step past it (step 1): the largest picture shown at its
// own size; one picture shown at several sizes (each size decoded once, however often shown).
QList<ShownPicture> largestPictureAtItsSize(int step);
QList<ShownPicture> oneSourceAtManySizes(int step);

} // namespace yz::office::test
