#include "office/model.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>

namespace yz::office {

namespace {
constexpr qint64 kMaxPictureBytes = 64ll * 1024 * 1024;
constexpr int kMaxPictureSide = 16384;
constexpr int kAllocationLimitMb = 256;

bool allowedFormat(const QByteArray &f) {
    static const QByteArray formats[] = {"png", "jpg", "jpeg", "bmp", "gif", "ico", "cur"};
    for (const auto &a : formats)
        if (f == a) return true;
    return false;
}
}  // namespace

QString defaultFontFamily() { return QStringLiteral("Noto Sans CJK SC"); }

bool PageSetup::valid() const {
    // 5 cm to 2 m sheets; at least 2 cm of body each way.
    if (width < 5000 || height < 5000 || width > 200000 || height > 200000) return false;
    for (qint32 m : {marginLeft, marginTop, marginRight, marginBottom, headerDistance, footerDistance})
        if (m < 0 || m > 100000) return false;
    if (sheetWidth() - marginLeft - marginRight < 2000) return false;
    if (sheetHeight() - marginTop - marginBottom < 2000) return false;
    return true;
}

PageSetup PageSetup::forPaper(Paper p, bool landscape) {
    PageSetup s;
    s.paper = p;
    s.landscape = landscape;
    switch (p) {
    case Paper::A3: s.width = 29700; s.height = 42000; break;
    case Paper::A4: s.width = 21000; s.height = 29700; break;
    case Paper::A5: s.width = 14800; s.height = 21000; break;
    case Paper::B5: s.width = 17600; s.height = 25000; break;
    case Paper::Letter: s.width = 21590; s.height = 27940; break;
    case Paper::K16: s.width = 18400; s.height = 26000; break;
    case Paper::K32: s.width = 13000; s.height = 18400; break;
    case Paper::Custom: break;
    }
    if (p == Paper::A5 || p == Paper::K32) {
        s.marginLeft = s.marginRight = 1800;
        s.marginTop = s.marginBottom = 1800;
        s.headerDistance = s.footerDistance = 800;
    }
    return s;
}

QString PageSetup::paperName(Paper p) {
    switch (p) {
    case Paper::A3: return QStringLiteral("A3");
    case Paper::A4: return QStringLiteral("A4");
    case Paper::A5: return QStringLiteral("A5");
    case Paper::B5: return QStringLiteral("B5");
    case Paper::Letter: return QStringLiteral("Letter");
    case Paper::K16: return QStringLiteral("16开");
    case Paper::K32: return QStringLiteral("32开");
    case Paper::Custom: break;
    }
    return QStringLiteral("自定义");
}

bool ResourceStore::isResourceName(const QString &name) {
    if (!name.startsWith(QLatin1String(kScheme))) return false;
    const QString rest = name.mid(int(qstrlen(kScheme)));
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot != 64) return false;
    for (int i = 0; i < 64; ++i) {
        const QChar c = rest[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    const QByteArray suffix = rest.mid(65).toLatin1();
    return suffix == "bin" || allowedFormat(suffix);
}

bool ResourceStore::isAttachmentName(const QString &name) {
    return isResourceName(name) && name.endsWith(QLatin1String(".bin"));
}

QString ResourceStore::addAttachment(const QByteArray &bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes) return {};
    const QString name = nameFor(bytes, "bin");
    bytes_.insert(name, bytes);
    return name;
}

QString ResourceStore::nameFor(const QByteArray &bytes, const QByteArray &format) {
    QByteArray f = format.toLower();
    if (f == "jpeg") f = "jpg";
    return QLatin1String(kScheme) +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
           QLatin1Char('.') + QString::fromLatin1(f);
}

QImage ResourceStore::decode(const QByteArray &bytes, QByteArray *format) {
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes) return {};
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QByteArray f = reader.format().toLower();
    if (!allowedFormat(f)) return {};
    const QSize sz = reader.size();
    if (!sz.isValid() || sz.width() > kMaxPictureSide || sz.height() > kMaxPictureSide) return {};
    QImage img = reader.read();
    if (img.isNull()) return {};
    if (format) *format = f;
    return img;
}

QSize ResourceStore::peekSize(const QByteArray &bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes) return {};
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    return allowedFormat(reader.format().toLower()) ? reader.size() : QSize();
}

QString ResourceStore::add(const QByteArray &bytes) {
    QByteArray format;
    QImage img = decode(bytes, &format);
    if (img.isNull()) return {};
    const QString name = nameFor(bytes, format);
    bytes_.insert(name, bytes);
    images_.insert(name, img);
    return name;
}

QString ResourceStore::addImage(const QImage &image) {
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "png");
    w.setCompression(6);
    if (!w.write(image)) return {};
    return add(png);
}

bool ResourceStore::insertChecked(const QString &name, const QByteArray &bytes) {
    if (!isResourceName(name)) return false;
    if (isAttachmentName(name)) {
        if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes || nameFor(bytes, "bin") != name) return false;
        bytes_.insert(name, bytes);
        return true;
    }
    QByteArray format;
    QImage img = decode(bytes, &format);
    if (img.isNull()) return false;
    if (nameFor(bytes, format) != name) return false;
    bytes_.insert(name, bytes);
    // Large pictures are decoded again when drawn, so a document full of
    // them does not hold every decoded picture at once.
    if (qint64(img.width()) * img.height() <= 4 * 1024 * 1024) images_.insert(name, img);
    return true;
}

void ResourceStore::absorb(const ResourceStore &other) {
    for (auto it = other.bytes_.cbegin(); it != other.bytes_.cend(); ++it) bytes_.insert(it.key(), it.value());
    for (auto it = other.images_.cbegin(); it != other.images_.cend(); ++it) images_.insert(it.key(), it.value());
}

QImage ResourceStore::image(const QString &name) const {
    if (isAttachmentName(name)) return {};
    auto it = images_.constFind(name);
    if (it != images_.constEnd()) return *it;
    auto b = bytes_.constFind(name);
    if (b == bytes_.constEnd()) return {};
    QImage img = decode(*b);
    images_.insert(name, img);
    return img;
}

}  // namespace yz::office
