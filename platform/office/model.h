#pragma once
// Plain data of one document besides its body text: page set-up, watermark,
// background and the embedded pictures. Everything here is written into the
// byte image, so every field has a fixed encoding and a default.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QRgb>
#include <QString>
#include <memory>

class QThreadPool;

namespace yz::office {

enum class Paper : quint16 { A3 = 1, A4 = 2, A5 = 3, B5 = 4, Letter = 5, K16 = 6, K32 = 7, Custom = 100 };

// Lengths in 1/100 mm: whole numbers keep the image canonical.
struct PageSetup {
    Paper paper = Paper::A4;
    qint32 width = 21000; // of the portrait sheet
    qint32 height = 29700;
    bool landscape = false;
    qint32 marginLeft = 3180, marginTop = 2540, marginRight = 3180, marginBottom = 2540;
    qint32 headerDistance = 1500, footerDistance = 1750;

    bool operator==(const PageSetup&) const = default;
    // Sheet size as laid out (landscape swaps).
    qint32 sheetWidth() const { return landscape ? height : width; }
    qint32 sheetHeight() const { return landscape ? width : height; }
    bool valid() const;
    static PageSetup forPaper(Paper p, bool landscape);
    static QString paperName(Paper p);
};

struct Watermark {
    enum Kind : quint8 { None = 0, Text = 1, Picture = 2 };
    Kind kind = None;
    QString text;
    QString family = QStringLiteral("Noto Sans CJK SC");
    quint16 sizePt = 48;
    QRgb color = qRgb(0xc0, 0xc0, 0xc0);
    qint16 angle = -45; // degrees, 0 = horizontal
    quint8 opacity = 40; // percent
    QString resource; // picture watermark
    quint16 scale = 100; // percent
    bool washout = true;

    bool operator==(const Watermark&) const = default;
};

struct Background {
    enum Mode : quint8 { None = 0, Tile = 1, Stretch = 2 };
    Mode mode = None;
    QString resource;
    bool operator==(const Background&) const = default;
};

// Pictures kept by content: the name carries the SHA-256 of the bytes, so the
// same picture is stored once and a name can never point outside the document.
// A picture is decoded only when it is drawn, at the size it is drawn (never
// larger than its own), and kept decoded in a cache of bounded size: a large
// picture shown small costs what the small one does (pictures.cpp).
class ResourceStore {
public:
    static constexpr const char* kScheme = "yzres:";
    static constexpr qint64 kMaxBytes = 64ll * 1024 * 1024;
    // Decoded pictures one store keeps at most; the oldest used go first.
    static constexpr qint64 kMaxDecodedBytes = 256ll * 1024 * 1024;
    static bool isResourceName(const QString& name);
    // Embedded files other than pictures: kept as inert bytes, never opened.
    static bool isAttachmentName(const QString& name);
    QString addAttachment(const QByteArray& bytes);
    static QString nameFor(const QByteArray& bytes, const QByteArray& format);

    // Checks and keeps the picture as the reader would; empty name when the
    // bytes are no picture we can read within the size limits.
    QString add(const QByteArray& bytes);
    // Encodes an image (pasted pixels) as PNG and keeps it.
    QString addImage(const QImage& image);
    bool contains(const QString& name) const { return bytes_.contains(name); }
    QByteArray bytes(const QString& name) const { return bytes_.value(name); }
    // The picture's own size, from its header (invalid for an unknown name).
    QSize sourceSize(const QString& name) const;
    // The picture decoded at `size` device pixels, or at its own size where that is smaller;
    // null when it cannot be decoded.
    QImage picture(const QString& name, QSize size) const;
    // The picture at its own size.
    QImage image(const QString& name) const { return picture(name, sourceSize(name)); }
    struct PictureRequest {
        QString name;
        QSize size;
    };
    // Decodes the pictures about to be drawn that are not decoded yet, on several threads.
    void preparePictures(const QList<PictureRequest>& wanted) const;
    // What the decoded pictures kept take.
    qint64 decodedBytes() const { return decodedBytes_; }
    // Names a picture decoded at a size.
    static QString decodedKey(const QString& name, QSize size);
    // Bytes match the name: its hash, and for a picture one of our formats,
    // whole and within the size limits (`size` from its header). Any thread.
    // `digest`: the bytes' SHA-256 when it is known already.
    static bool verify(
        const QString& name, const QByteArray& bytes, QSize* size = nullptr, const QByteArray* digest = nullptr);
    // Keeps bytes that passed verify(), with their packed form and size when known.
    void insertVerified(const QString& name, const QByteArray& bytes, const QByteArray& packed = {}, QSize size = {});
    bool insertChecked(const QString& name, const QByteArray& bytes);
    // The zlib form a resource has in the byte image, packed once.
    QByteArray packed(const QString& name) const;
    const QMap<QString, QByteArray>& all() const { return bytes_; }
    // Takes over pictures already checked elsewhere.
    void absorb(const ResourceStore& other);
    // Keeps alive a byte image whose pictures the store holds in place, as
    // QByteArray::fromRawData, so loading a document does not copy them.
    void holdSource(const QByteArray& image) { sources_.append(image); }
    void clear()
    {
        bytes_.clear();
        sizes_.clear();
        decoded_.clear();
        decodedBytes_ = 0;
        packed_.clear();
        sources_.clear();
    }

    // The picture at its own size, or at `size` (at most its own) when given. Any thread:
    // what decodes on all threads together holds is capped, a decode waits for room.
    static QImage decode(const QByteArray& bytes, QByteArray* format = nullptr, QSize size = {});
    // Size from the picture's header alone (invalid when unreadable).
    static QSize peekSize(const QByteArray& bytes);

private:
    struct Decoded {
        QImage image;
        quint64 used = 0;
    };
    // The size a picture is decoded at when `size` is asked for (invalid: none).
    QSize decodeSize(const QString& name, QSize size) const;
    // Lets the oldest used decodes go until `bytes` more fit.
    void makeRoom(qint64 bytes) const;
    void keepDecoded(const QString& key, const QImage& image) const;

    QMap<QString, QByteArray> bytes_;
    mutable QHash<QString, QSize> sizes_;
    mutable QHash<QString, Decoded> decoded_;
    mutable qint64 decodedBytes_ = 0;
    mutable quint64 uses_ = 0;
    mutable QMap<QString, QByteArray> packed_;
    QList<QByteArray> sources_;
};

using ResourceStorePtr = std::shared_ptr<ResourceStore>;

// Threads that check pictures as a document loads and decode them as a page is drawn, kept
// between uses: starting a thread can cost more than hashing a picture (a millisecond on a busy
// virtual machine), and every load would pay it.
QThreadPool& pictureThreads();

// Fixed text font so that images and page counts do not depend on the desktop.
QString defaultFontFamily();
constexpr double kDefaultFontPt = 10.5;

} // namespace yz::office
