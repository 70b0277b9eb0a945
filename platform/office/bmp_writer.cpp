#include "office/bmp_writer.h"

#include <QSaveFile>
#include <QtEndian>

namespace yz::office {

bool writeStackedBmp(const QString &path, int width, int pageHeight, int pages,
                     const std::function<QImage(int)> &page) {
    if (path.isEmpty() || width <= 0 || pageHeight <= 0 || pages <= 0) return false;
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    const qint64 height = qint64(pageHeight) * pages;
    const qint64 dataSize = stride * height;
    const qint64 fileSize = 54 + dataSize;
    if (height > 0x7fffffff || fileSize > kMaxBmpBytes) return false;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;

    char h[54] = {};
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian(quint32(fileSize), h + 2);
    qToLittleEndian(quint32(54), h + 10);
    qToLittleEndian(quint32(40), h + 14);
    qToLittleEndian(qint32(width), h + 18);
    qToLittleEndian(qint32(height), h + 22);  // positive: bottom row first
    qToLittleEndian(quint16(1), h + 26);
    qToLittleEndian(quint16(24), h + 28);
    qToLittleEndian(quint32(dataSize), h + 34);
    qToLittleEndian(qint32(3780), h + 38);  // 96 dpi
    qToLittleEndian(qint32(3780), h + 42);
    if (out.write(h, 54) != 54) return false;

    QByteArray row(stride, '\0');
    for (int i = pages - 1; i >= 0; --i) {
        QImage img = page(i);
        if (img.size() != QSize(width, pageHeight)) return false;
        img = img.convertToFormat(QImage::Format_RGB32);
        for (int y = pageHeight - 1; y >= 0; --y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            char *dst = row.data();
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = char(qBlue(src[x]));
                dst[3 * x + 1] = char(qGreen(src[x]));
                dst[3 * x + 2] = char(qRed(src[x]));
            }
            if (out.write(row) != stride) return false;
        }
    }
    return out.commit();
}

}  // namespace yz::office
