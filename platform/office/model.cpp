#include "office/model.h"

#include "office/codec.h"
#include "office/sha256.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace yz::office {

namespace {
constexpr qint64 kMaxPictureBytes = ResourceStore::kMaxBytes;
constexpr int kMaxPictureSide = 16384;
constexpr int kAllocationLimitMb = 256;

bool allowedFormat(const QByteArray& f)
{
    static const QByteArray formats[] = {"png", "jpg", "jpeg", "bmp", "gif", "ico", "cur"};
    for (const auto& a : formats)
        if (f == a)
            return true;
    return false;
}

QByteArray suffixFor(const QByteArray& format)
{
    QByteArray f = format.toLower();
    return f == "jpeg" ? QByteArray("jpg") : f;
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return sha256(bytes).toHex();
}

// A PNG's chunks up to IEND: a cut file fails here without inflating its pixels.
bool wholePng(const QByteArray& b)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (b.size() < 8 || std::memcmp(b.constData(), signature, 8) != 0)
        return false;
    qsizetype pos = 8;
    bool first = true;
    while (b.size() - pos >= 12) {
        const quint32 length = qFromBigEndian<quint32>(b.constData() + pos);
        const char* type = b.constData() + pos + 4;
        if (first && std::memcmp(type, "IHDR", 4) != 0)
            return false;
        first = false;
        if (qint64(length) > b.size() - pos - 12)
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        pos += 12 + qsizetype(length);
    }
    return false;
}

// Whether a picture is complete by its structure alone. When this cannot tell,
// a full decode decides, as it always did: files damaged at the end that still
// decode were accepted before and stay accepted.
bool looksWhole(const QByteArray& b, const QByteArray& format)
{
    if (format == "png")
        return wholePng(b);
    if (format == "jpg")
        return b.size() >= 4 && b.startsWith("\xff\xd8") && b.endsWith("\xff\xd9");
    if (format == "gif")
        return b.endsWith(';');
    return false;
}

qint64 pixelBytes(QSize s)
{
    return qint64(s.width()) * s.height() * 4;
}

// What decoding a picture of `source` pixels to `target` holds at its largest: the result and,
// where the decoder cannot produce a smaller picture directly, the whole source decoded first.
qint64 decodeFootprint(const QByteArray& format, QSize source, QSize target)
{
    if (target == source || format == "png") // a PNG is read row by row into the smaller picture
        return pixelBytes(target);
    if (format == "jpg") {
        // The JPEG decoder scales by 1/2, 1/4 or 1/8 as it decodes, to no less than the target.
        int d = 8;
        while (d > 1 && (source.width() / d < target.width() || source.height() / d < target.height()))
            d /= 2;
        return pixelBytes(target) + pixelBytes(QSize((source.width() + d - 1) / d, (source.height() + d - 1) / d));
    }
    return pixelBytes(target) + pixelBytes(source);
}

// Pictures are decoded on several threads at once (checked while a document loads, decoded
// while a page is drawn). What they hold together is capped: a decode waits until the others
// have left room for it; one alone always goes ahead (the allocation limit bounds it).
class DecodeRoom {
public:
    static constexpr qint64 kCap = qint64(kAllocationLimitMb) * 1024 * 1024;
    explicit DecodeRoom(qint64 bytes) : bytes_(bytes)
    {
        std::unique_lock<std::mutex> lock(mutex());
        changed().wait(lock, [&] { return held() == 0 || held() + bytes_ <= kCap; });
        held() += bytes_;
    }
    ~DecodeRoom()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex());
            held() -= bytes_;
        }
        changed().notify_all();
    }
    DecodeRoom(const DecodeRoom&) = delete;
    DecodeRoom& operator=(const DecodeRoom&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& changed()
    {
        static std::condition_variable c;
        return c;
    }
    static qint64& held()
    {
        static qint64 bytes = 0;
        return bytes;
    }
    const qint64 bytes_;
};
} // namespace

QThreadPool& pictureThreads()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

QString defaultFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

bool PageSetup::valid() const
{
    // 5 cm to 2 m sheets; at least 2 cm of body each way.
    if (width < 5000 || height < 5000 || width > 200000 || height > 200000)
        return false;
    for (qint32 m : {marginLeft, marginTop, marginRight, marginBottom, headerDistance, footerDistance})
        if (m < 0 || m > 100000)
            return false;
    if (sheetWidth() - marginLeft - marginRight < 2000)
        return false;
    if (sheetHeight() - marginTop - marginBottom < 2000)
        return false;
    return true;
}

PageSetup PageSetup::forPaper(Paper p, bool landscape)
{
    PageSetup s;
    s.paper = p;
    s.landscape = landscape;
    switch (p) {
    case Paper::A3:
        s.width = 29700;
        s.height = 42000;
        break;
    case Paper::A4:
        s.width = 21000;
        s.height = 29700;
        break;
    case Paper::A5:
        s.width = 14800;
        s.height = 21000;
        break;
    case Paper::B5:
        s.width = 17600;
        s.height = 25000;
        break;
    case Paper::Letter:
        s.width = 21590;
        s.height = 27940;
        break;
    case Paper::K16:
        s.width = 18400;
        s.height = 26000;
        break;
    case Paper::K32:
        s.width = 13000;
        s.height = 18400;
        break;
    case Paper::Custom: break;
    }
    if (p == Paper::A5 || p == Paper::K32) {
        s.marginLeft = s.marginRight = 1800;
        s.marginTop = s.marginBottom = 1800;
        s.headerDistance = s.footerDistance = 800;
    }
    return s;
}

QString PageSetup::paperName(Paper p)
{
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

bool ResourceStore::isResourceName(const QString& name)
{
    if (!name.startsWith(QLatin1String(kScheme)))
        return false;
    const QString rest = name.mid(int(qstrlen(kScheme)));
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot != 64)
        return false;
    for (int i = 0; i < 64; ++i) {
        const QChar c = rest[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    const QByteArray suffix = rest.mid(65).toLatin1();
    return suffix == "bin" || allowedFormat(suffix);
}

bool ResourceStore::isAttachmentName(const QString& name)
{
    return isResourceName(name) && name.endsWith(QLatin1String(".bin"));
}

QString ResourceStore::addAttachment(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return {};
    const QString name = nameFor(bytes, "bin");
    bytes_.insert(name, bytes);
    return name;
}

QString ResourceStore::nameFor(const QByteArray& bytes, const QByteArray& format)
{
    return QLatin1String(kScheme) + QString::fromLatin1(sha256Hex(bytes)) + QLatin1Char('.')
        + QString::fromLatin1(suffixFor(format));
}

QImage ResourceStore::decode(const QByteArray& bytes, QByteArray* format, QSize size)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return {};
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QByteArray f = reader.format().toLower();
    if (!allowedFormat(f))
        return {};
    const QSize sz = reader.size();
    if (!sz.isValid() || sz.isEmpty() || sz.width() > kMaxPictureSide || sz.height() > kMaxPictureSide)
        return {};
    const QSize target = size.isValid() ? size.boundedTo(sz).expandedTo(QSize(1, 1)) : sz;
    if (target != sz)
        reader.setScaledSize(target);
    const DecodeRoom room(decodeFootprint(suffixFor(f), sz, target));
    QImage img = reader.read();
    if (img.isNull())
        return {};
    if (format)
        *format = f;
    return img;
}

QSize ResourceStore::peekSize(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return {};
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    return allowedFormat(reader.format().toLower()) ? reader.size() : QSize();
}

QString ResourceStore::add(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return {};
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader(&buf).format().toLower();
    if (!allowedFormat(format))
        return {};
    const QString name = nameFor(bytes, format);
    QSize size;
    if (!verify(name, bytes, &size))
        return {};
    bytes_.insert(name, bytes);
    sizes_.insert(name, size);
    return name;
}

QString ResourceStore::addImage(const QImage& image)
{
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "png");
    w.setCompression(6);
    if (!w.write(image))
        return {};
    return add(png);
}

bool ResourceStore::verify(const QString& name, const QByteArray& bytes, QSize* size, const QByteArray* digest)
{
    if (!isResourceName(name) || bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return false;
    const QByteArray hash = QStringView(name).mid(qsizetype(qstrlen(kScheme)), 64).toLatin1();
    auto hashMatches = [&] { return (digest ? digest->toHex() : sha256Hex(bytes)) == hash; };
    if (isAttachmentName(name))
        return hashMatches();
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QByteArray format = suffixFor(reader.format());
    if (!allowedFormat(format) || !name.endsWith(QLatin1Char('.') + QString::fromLatin1(format)))
        return false;
    const QSize sz = reader.size();
    if (!sz.isValid() || sz.width() > kMaxPictureSide || sz.height() > kMaxPictureSide)
        return false;
    if (!hashMatches())
        return false;
    // Pixels are decoded when drawn; here only when the structure cannot vouch
    // for the picture, or when it may be too large to decode at all.
    const bool small = qint64(sz.width()) * sz.height() * 4 <= qint64(kAllocationLimitMb) * 1024 * 1024;
    if (!(small && looksWhole(bytes, format)) && decode(bytes).isNull())
        return false;
    if (size)
        *size = sz;
    return true;
}

void ResourceStore::insertVerified(const QString& name, const QByteArray& bytes, const QByteArray& packed, QSize size)
{
    bytes_.insert(name, bytes);
    if (!packed.isEmpty())
        packed_.insert(name, packed);
    if (size.isValid())
        sizes_.insert(name, size);
}

bool ResourceStore::insertChecked(const QString& name, const QByteArray& bytes)
{
    if (!verify(name, bytes))
        return false;
    insertVerified(name, bytes);
    return true;
}

QByteArray ResourceStore::packed(const QString& name) const
{
    auto it = packed_.constFind(name);
    if (it != packed_.constEnd())
        return *it;
    const QByteArray p = packResource(bytes_.value(name));
    packed_.insert(name, p);
    return p;
}

void ResourceStore::absorb(const ResourceStore& other)
{
    for (auto it = other.bytes_.cbegin(); it != other.bytes_.cend(); ++it)
        bytes_.insert(it.key(), it.value());
    for (auto it = other.sizes_.cbegin(); it != other.sizes_.cend(); ++it)
        sizes_.insert(it.key(), it.value());
    for (auto it = other.packed_.cbegin(); it != other.packed_.cend(); ++it)
        packed_.insert(it.key(), it.value());
    sources_.append(other.sources_);
}

} // namespace yz::office
