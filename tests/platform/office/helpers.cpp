#include "helpers.h"

#include "office/body_codec.h"
#include "office/codec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>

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
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

} // namespace yz::office::test
