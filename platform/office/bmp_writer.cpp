#include "office/bmp_writer.h"

#include <QSaveFile>
#include <QtEndian>
#include <cstring>

#include <zlib.h>

namespace yz::office {

bool writeStackedBmp(const QString& path, int width, int pageHeight, int pages, const std::function<QImage(int)>& page)
{
    if (path.isEmpty() || width <= 0 || pageHeight <= 0 || pages <= 0)
        return false;
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    const qint64 height = qint64(pageHeight) * pages;
    const qint64 dataSize = stride * height;
    const qint64 fileSize = 54 + dataSize;
    if (height > 0x7fffffff || fileSize > kMaxBmpBytes)
        return false;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;

    char h[54] = {};
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian(quint32(fileSize), h + 2);
    qToLittleEndian(quint32(54), h + 10);
    qToLittleEndian(quint32(40), h + 14);
    qToLittleEndian(qint32(width), h + 18);
    qToLittleEndian(qint32(height), h + 22); // positive: bottom row first
    qToLittleEndian(quint16(1), h + 26);
    qToLittleEndian(quint16(24), h + 28);
    qToLittleEndian(quint32(dataSize), h + 34);
    qToLittleEndian(qint32(3780), h + 38); // 96 dpi
    qToLittleEndian(qint32(3780), h + 42);
    if (out.write(h, 54) != 54)
        return false;

    QByteArray row(stride, '\0');
    for (int i = pages - 1; i >= 0; --i) {
        QImage img = page(i);
        if (img.size() != QSize(width, pageHeight))
            return false;
        img = img.convertToFormat(QImage::Format_RGB32);
        for (int y = pageHeight - 1; y >= 0; --y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            char* dst = row.data();
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = char(qBlue(src[x]));
                dst[3 * x + 1] = char(qGreen(src[x]));
                dst[3 * x + 2] = char(qRed(src[x]));
            }
            if (out.write(row) != stride)
                return false;
        }
    }
    return out.commit();
}

namespace {

// One PNG chunk: length, type, data, CRC of type and data.
bool writeChunk(QSaveFile& out, const char* type, const QByteArray& data)
{
    char head[8];
    qToBigEndian(quint32(data.size()), head);
    memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    char tail[4];
    qToBigEndian(quint32(crc), tail);
    return out.write(head, 8) == 8 && out.write(data) == data.size() && out.write(tail, 4) == 4;
}

} // namespace

bool writeStackedPng(const QString& path, int width, int pageHeight, int pages, const std::function<QImage(int)>& page)
{
    if (path.isEmpty() || width <= 0 || pageHeight <= 0 || pages <= 0)
        return false;
    const qint64 height = qint64(pageHeight) * pages;
    if (height > 0x7fffffff || width > 0x7fffffff / 3)
        return false;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write("\x89PNG\r\n\x1a\n", 8) != 8)
        return false;
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    ihdr[8] = 8; // bits per sample
    ihdr[9] = 2; // RGB
    if (!writeChunk(out, "IHDR", ihdr))
        return false;

    z_stream z{};
    if (deflateInit(&z, 3) != Z_OK)
        return false;
    struct Ender {
        z_stream* z;
        ~Ender() { deflateEnd(z); }
    } ender{&z};
    QByteArray compressed(256 * 1024, '\0');
    // Feeds `n` bytes (none with `finish`) and writes out every full buffer as an IDAT chunk.
    auto feed = [&](const char* data, qint64 n, bool finish) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = uInt(n);
        for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(compressed.data());
            z.avail_out = uInt(compressed.size());
            const int rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return false;
            const qint64 produced = compressed.size() - z.avail_out;
            if (produced > 0 && !writeChunk(out, "IDAT", compressed.left(produced)))
                return false;
            if (finish ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
                return true;
        }
    };

    QByteArray row(1 + qint64(width) * 3, '\0'); // filter byte 0: the row as it is
    for (int i = 0; i < pages; ++i) {
        QImage img = page(i);
        if (img.size() != QSize(width, pageHeight))
            return false;
        img = img.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < pageHeight; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            char* dst = row.data() + 1;
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = char(qRed(src[x]));
                dst[3 * x + 1] = char(qGreen(src[x]));
                dst[3 * x + 2] = char(qBlue(src[x]));
            }
            if (!feed(row.constData(), row.size(), false))
                return false;
        }
    }
    if (!feed(nullptr, 0, true))
        return false;
    if (!writeChunk(out, "IEND", QByteArray()))
        return false;
    return out.commit();
}

} // namespace yz::office
