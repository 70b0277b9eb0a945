/*
 * Makes inputs and measurements for the office tests: pictures encoded in memory or on disk, HTML
 * tables and lists, serialized document images built from DocImage, and counts of pixels and of
 * peak memory. The shape builders take a step, so a caller can start at a given size and grow it
 * by one unit. The picture lists pair encoded bytes with the size each picture is shown at in the
 * body.
 */
#include "helpers.h"

#include "office/body_codec.h"
#include "office/codec.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QtEndian>
#include <zlib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace yz::office::test {

QByteArray pictureBytes(QColor color, QSize size, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, format).write(img);
    return out;
}

// Each pixel gets a seeded random colour with full alpha, so the PNG hardly compresses and the
// same seed gives the same bytes.
QByteArray noisyPictureBytes(quint32 seed, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xff000000u | (rng.generate() & 0xffffffu);
    }
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "png").write(img);
    return out;
}

QString writePicture(const QString& dir, const QString& name, QColor color, QSize size, const char* format)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pictureBytes(color, size, format));
    return path;
}

QString bandWithPageNumber(const QString& text)
{
    return QStringLiteral("<p align=\"center\">%1 <a href=\"yzfield:page\">1</a></p>").arg(text);
}

// The image is converted to RGB32 first, so images of any format compare alike. Each channel must
// be within `tol`, inclusive, and alpha is ignored; with tol 0 only exact matches count.
int countColor(const QImage& img, QColor c, int tol)
{
    int n = 0;
    const QImage a = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(row[x]) - c.red()) <= tol && std::abs(qGreen(row[x]) - c.green()) <= tol
                && std::abs(qBlue(row[x]) - c.blue()) <= tol)
                ++n;
    }
    return n;
}

void fillLongDocument(OfficeUnit& u, int pages, int pictures)
{
    QTextCursor c(u.body());
    // The cursor is moved to the end and set on the unit, so the pages are appended after any text
    // already there.
    c.movePosition(QTextCursor::End);
    u.setTextCursor(c);
    const QString para =
        QStringLiteral("砚舟记事伴侣的文档正文，用于测试分页与输出。Mixed Latin text for layout. ").repeated(4);
    int picturesLeft = pictures;
    for (int p = 0; p < pages; ++p) {
        QTextCursor cur = u.textCursor();
        if (p > 0) {
            QTextBlockFormat bf;
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cur.insertBlock(bf);
        }
        cur.insertText(QStringLiteral("第%1页 ").arg(p + 1) + para);
        u.setTextCursor(cur);
        // This spreads the pictures over the pages: with 10 pages and 3 pictures they go after
        // pages 0, 4 and 7, since 0*3/10 >= 0, 4*3/10 = 1 >= 1 and 7*3/10 = 2 >= 2.
        if (picturesLeft > 0 && (p * pictures) / std::max(1, pages) >= pictures - picturesLeft) {
            u.insertPictureBytes(noisyPictureBytes(quint32(p), {320, 240}), {320, 240});
            --picturesLeft;
        }
    }
}

QString htmlTable(int rows, int columns, int more)
{
    QString h = QStringLiteral("<table>");
    for (int r = 0; r < rows; ++r) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            h += QStringLiteral("<td>%1</td>").arg(QString(r == 0 && c == 0 ? 1 + more : 1, QLatin1Char('a')));
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

QString htmlList(int items)
{
    return QStringLiteral("<ol>") + QStringLiteral("<li>item</li>").repeated(items) + QStringLiteral("</ol>");
}

QByteArray version1Image(const QString& bodyHtml)
{
    DocImage img;
    img.bodyHtml = bodyHtml;
    return serializeImage(img);
}

QByteArray imageWithBands(const QString& header, const QString& footer)
{
    OfficeTextDocument doc(std::make_shared<ResourceStore>());
    QTextCursor(&doc).insertText(QStringLiteral("正文"));
    DocImage img;
    img.body = encodeBody(&doc);
    img.headerHtml = header;
    img.footerHtml = footer;
    return serializeImage(img);
}

const std::vector<HtmlShape>& largestHtmlShapes()
{
    // A cell of one letter costs 34, a list of n items n * n / 32.
    static const std::vector<HtmlShape> shapes = {
        {"version_1_body_table", [](int step) { return version1Image(htmlTable(120, 122, 2240 + step)); }},
        {"version_1_body_list", [](int step) { return version1Image(htmlList(4000 + step)); }},
        {"header_table", [](int step) { return imageWithBands(htmlTable(30, 30, 650 + step), {}); }},
        {"header_list", [](int step) { return imageWithBands(htmlList(1000 + step), {}); }},
        {"footer_list", [](int step) { return imageWithBands({}, htmlList(1000 + step)); }},
        {"header_and_footer_lists",
            [](int step) { return imageWithBands(htmlList(707 + step), htmlList(707 + step)); }},
    };
    return shapes;
}

// VmHWM's value is in kB: "VmHWM:   123456 kB" gives 123456. The result is 0 where the file can't
// be opened or has no such line.
qint64 peakResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void restartPeakCount()
{
#if defined(__GLIBC__)
    // Giving freed heap back to the system first lowers the resident size that the next peak
    // starts from.
    malloc_trim(0);
#endif
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // If clear_refs can't be opened for writing, nothing is reset, and later readings of VmHWM
    // still include earlier peaks.
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

QByteArray largePicture(QSize size, QColor left, QColor right, double noise, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.fillRect(0, 0, size.width() / 2, size.height(), left);
        // The right half's width is width - width / 2, so odd widths are fully covered.
        p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    }
    if (noise > 0) {
        QRandomGenerator rng(quint32(size.width()));
        // The count of changes is a fraction of the pixel count, for example 8192 * 8192 * 0.01 =
        // 671088. Positions may repeat, and each change flips only the low four bits of each
        // channel. The seed is the width, so a given size always gives the same picture.
        const auto n = qint64(double(size.width()) * size.height() * noise);
        for (qint64 i = 0; i < n; ++i) {
            const int x = int(rng.bounded(size.width())), y = int(rng.bounded(size.height()));
            img.setPixel(x, y, img.pixel(x, y) ^ (rng.generate() & 0x0f0f0f));
        }
    }
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    if (qstrcmp(format, "png") != 0) // a PNG's quality is its compression, best by default
        w.setQuality(90);
    w.write(img);
    return out;
}

QByteArray distinctCopy(const QByteArray& picture, int n)
{
    const QByteArray text = QByteArray::number(n);
    // The JPEG segment length counts its own two bytes: n = 12 gives text "12" and length 4.
    if (picture.startsWith("\xff\xd8")) { // a JPEG comment segment after the start marker
        QByteArray segment("\xff\xfe\0\0", 4);
        qToBigEndian<quint16>(quint16(2 + text.size()), segment.data() + 2);
        return picture.left(2) + segment + text + picture.mid(2);
    }
    // A PNG text chunk after the signature (8) and the header chunk (8 + 13 + 4).
    const QByteArray data = "Comment" + QByteArray(1, '\0') + text;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += "tEXt" + data;
    // The CRC covers the chunk type and data but not the four length bytes. For n = 7 the data is
    // 9 bytes and the whole chunk 21.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4));
    QByteArray crcBytes(4, '\0');
    qToBigEndian<quint32>(quint32(crc), crcBytes.data());
    QByteArray out = picture;
    out.insert(33, chunk + crcBytes);
    return out;
}

QByteArray picturesImage(const QList<ShownPicture>& pictures)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    DocImage img;
    for (const ShownPicture& p : pictures) {
        // The shown width and height are set on the image format, apart from the picture's pixel
        // size, and each resource is stored under the name used in the body.
        const QString name = ResourceStore::nameFor(p.bytes, p.bytes.startsWith("\xff\xd8") ? "jpg" : "png");
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(p.shown.width());
        f.setHeight(p.shown.height());
        c.insertImage(f);
        img.resources.insert(name, p.bytes);
    }
    img.body = encodeBody(&doc);
    return serializeImage(img);
}

QList<ShownPicture> largestPictureAtItsSize(int step)
{
    // Encoded once per process. Any nonzero step adds a 1 x 1 red picture after it.
    static const QByteArray pic = largePicture({8192, 8192}, Qt::green, Qt::yellow);
    QList<ShownPicture> out{{pic, {8192, 8192}}};
    if (step)
        out.append({pictureBytes(Qt::red, {1, 1}), {1, 1}});
    return out;
}

QList<ShownPicture> oneSourceAtManySizes(int step)
{
    // 4096 x 16384 pixels of 4 bytes at step 0.
    static const QByteArray pic = largePicture({4096, 4096}, Qt::green, Qt::yellow);
    QList<ShownPicture> out;
    // One encoded source is shown at seven heights, and only the fifth height depends on step.
    for (int h : {4096, 4095, 4094, 4093, 6 + step, 4096, 4095})
        out.append({pic, {4096, h}});
    return out;
}

} // namespace yz::office::test
