#include "office/codec.h"

#include "office/byte_io.h"
#include "office/sha256.h"

#include <QThreadPool>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <optional>
#include <vector>
#include <zlib.h>

namespace yz::office {

namespace {

constexpr char kMagic[6] = {'Y', 'Z', 'D', 'O', 'C', 0x1A};
constexpr quint16 kFlagZlib = 1;
constexpr int kHeaderSize = 6 + 2 + 2 + 4; // version 1
constexpr int kHeaderSize2 = 6 + 2 + 2 + 4 + 4; // version 2
// Pictures smaller than this together are checked on the calling thread.
constexpr qint64 kParallelBytes = 256 * 1024;

using Writer = ByteWriter;
using Reader = ByteReader;

void chunk(Writer& w, const char tag[5], const QByteArray& data)
{
    w.out.append(tag, 4);
    w.bytes(data);
}

QByteArray deflateBytes(const QByteArray& in, int level = 1)
{
    z_stream s{};
    if (deflateInit2(&s, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&s, uLong(in.size()))));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    const auto produced = qsizetype(s.total_out);
    deflateEnd(&s);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(produced);
    return out;
}

// Inflates exactly `expected` bytes; more, less or a broken stream fails.
bool inflateBytes(const char* p, qsizetype n, qsizetype expected, QByteArray& out)
{
    z_stream s{};
    if (inflateInit2(&s, 15) != Z_OK)
        return false;
    out.resize(expected + 1); // one spare byte detects an over-long stream
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
    s.avail_in = uInt(n);
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const auto produced = qsizetype(s.total_out);
    const bool allInput = s.avail_in == 0;
    inflateEnd(&s);
    if (rc != Z_STREAM_END || produced != expected || !allInput)
        return false;
    out.resize(expected);
    return true;
}

QByteArray pageChunk(const PageSetup& p)
{
    Writer w;
    w.u16(quint16(p.paper));
    w.i32(p.width);
    w.i32(p.height);
    w.u8(p.landscape ? 1 : 0);
    w.i32(p.marginLeft);
    w.i32(p.marginTop);
    w.i32(p.marginRight);
    w.i32(p.marginBottom);
    w.i32(p.headerDistance);
    w.i32(p.footerDistance);
    return w.out;
}

bool readPage(const QByteArray& d, PageSetup& p)
{
    Reader r(d.constData(), d.size());
    const quint16 paper = r.u16();
    p.paper = Paper(paper);
    p.width = r.i32();
    p.height = r.i32();
    const quint8 land = r.u8();
    p.marginLeft = r.i32();
    p.marginTop = r.i32();
    p.marginRight = r.i32();
    p.marginBottom = r.i32();
    p.headerDistance = r.i32();
    p.footerDistance = r.i32();
    const bool knownPaper = (paper >= 1 && paper <= 7) || paper == 100;
    p.landscape = land == 1;
    return r.ok() && r.atEnd() && knownPaper && land <= 1 && p.valid();
}

QByteArray watermarkChunk(const Watermark& m)
{
    Writer w;
    w.u8(m.kind);
    if (m.kind == Watermark::Text) {
        w.str(m.text);
        w.str(m.family);
        w.u16(m.sizePt);
        w.u32(m.color);
        w.u16(quint16(m.angle));
        w.u8(m.opacity);
    } else {
        w.str(m.resource);
        w.u16(m.scale);
        w.u8(m.washout ? 1 : 0);
    }
    return w.out;
}

bool readWatermark(const QByteArray& d, Watermark& m)
{
    Reader r(d.constData(), d.size());
    const quint8 kind = r.u8();
    m = Watermark{};
    if (kind == Watermark::Text) {
        m.kind = Watermark::Text;
        m.text = r.str();
        m.family = r.str();
        m.sizePt = r.u16();
        m.color = r.u32();
        m.angle = qint16(r.u16());
        m.opacity = r.u8();
        if (m.text.isEmpty() || m.text.size() > 1000 || m.family.size() > 200 || m.sizePt < 1 || m.sizePt > 500
            || m.angle < -180 || m.angle > 180 || m.opacity > 100)
            return false;
    } else if (kind == Watermark::Picture) {
        m.kind = Watermark::Picture;
        m.resource = r.str();
        m.scale = r.u16();
        const quint8 wash = r.u8();
        m.washout = wash == 1;
        if (wash > 1 || m.scale < 1 || m.scale > 1000 || !ResourceStore::isResourceName(m.resource))
            return false;
    } else {
        return false;
    }
    return r.ok() && r.atEnd();
}

// The chunks both versions share, in their order.
void textChunks(Writer& p, const DocImage& img, const QByteArray& body)
{
    chunk(p, "PAGE", pageChunk(img.page));
    chunk(p, "BODY", body);
    if (!img.headerHtml.isEmpty())
        chunk(p, "HEAD", img.headerHtml.toUtf8());
    if (!img.footerHtml.isEmpty())
        chunk(p, "FOOT", img.footerHtml.toUtf8());
    if (img.watermark.kind != Watermark::None)
        chunk(p, "WMRK", watermarkChunk(img.watermark));
    if (img.background.mode != Background::None) {
        Writer b;
        b.u8(img.background.mode);
        b.str(img.background.resource);
        chunk(p, "BGPC", b.out);
    }
}

QByteArray serializeVersion1(const DocImage& img)
{
    Writer p;
    textChunks(p, img, img.bodyHtml.toUtf8());
    for (auto it = img.resources.cbegin(); it != img.resources.cend(); ++it) { // QMap: sorted
        Writer r;
        r.str(it.key());
        r.bytes(it.value());
        chunk(p, "RSRC", r.out);
    }
    chunk(p, "END ", {});

    const QByteArray packed = deflateBytes(p.out);
    Writer h;
    h.out.append(kMagic, 6);
    h.u16(1);
    h.u16(kFlagZlib);
    h.u32(quint32(p.out.size()));
    h.out.append(packed);
    return h.out;
}

// A resource read from an image, checked apart from the others (on any thread).
struct Pending {
    QString name;
    QByteArray bytes; // as used (a packed one once inflated)
    QByteArray packed; // zlib form, when stored so
    qsizetype packedSize = 0; // size it inflates to, checked against the caps
    QSize size;
    bool ok = false;
};

bool unpack(Pending& p)
{
    return p.packed.isEmpty() || inflateBytes(p.packed.constData(), p.packed.size(), p.packedSize, p.bytes);
}

// One resource, or two (`b` not null) hashed together.
void check(Pending& a, Pending* b)
{
    if (!b) {
        a.ok = unpack(a) && ResourceStore::verify(a.name, a.bytes, &a.size);
        return;
    }
    if (!unpack(a) || !unpack(*b))
        return;
    QByteArray da, db;
    sha256Pair(a.bytes, b->bytes, da, db);
    a.ok = ResourceStore::verify(a.name, a.bytes, &a.size, &da);
    b->ok = ResourceStore::verify(b->name, b->bytes, &b->size, &db);
}

// Hashing is most of the cost of a document with pictures. The pictures are independent, so
// a large set is checked on other cores from the moment it has been read, while the caller goes
// on with the text; wait() then checks what is left on the caller's thread too.
class Checks {
public:
    explicit Checks(std::vector<Pending>& items) : items_(items), helpers_(helpersFor(items)), done_(helpers_)
    {
        for (qsizetype t = 0; t < helpers_; ++t)
            pictureThreads().start([this] {
                work();
                done_.count_down();
            });
    }
    Checks(const Checks&) = delete;
    Checks& operator=(const Checks&) = delete;
    // A parse given up early stops the helpers after the picture each is on.
    ~Checks()
    {
        failed_ = true;
        done_.wait();
    }
    bool wait()
    {
        work();
        done_.wait();
        return !failed_;
    }

private:
    static qsizetype helpersFor(const std::vector<Pending>& items)
    {
        qint64 total = 0;
        for (const Pending& p : items)
            total += p.bytes.size() + p.packed.size();
        if (total < kParallelBytes)
            return 0;
        // The caller's thread takes a pair too.
        return std::min<qsizetype>((qsizetype(items.size()) + 1) / 2 - 1, pictureThreads().maxThreadCount());
    }
    // Takes the pictures two at a time: the hash unit does two in about the time of one.
    void work()
    {
        for (size_t i; !failed_ && (i = next_.fetch_add(2)) < items_.size();) {
            Pending* second = i + 1 < items_.size() ? &items_[i + 1] : nullptr;
            check(items_[i], second);
            if (!items_[i].ok || (second && !second->ok))
                failed_ = true;
        }
    }

    std::vector<Pending>& items_;
    const qsizetype helpers_;
    std::latch done_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
};

bool withinPixels(const std::vector<Pending>& items, const CodecLimits& limits)
{
    qint64 pixels = 0;
    for (const Pending& p : items) {
        if (ResourceStore::isAttachmentName(p.name))
            continue;
        pixels += qint64(p.size.width()) * p.size.height();
        if (pixels > limits.maxPixels)
            return false;
    }
    return true;
}

// The text chunks of either version, up to and with "END " (version 2) or up
// to the first RSRC (version 1, where `resources` receives them).
bool readChunks(Reader& r, int version, DocImage& img, std::vector<Pending>* resources, const CodecLimits& limits)
{
    // Order of the tags; RSRC may repeat, the others appear at most once.
    static const char* const order[] = {"PAGE", "BODY", "HEAD", "FOOT", "WMRK", "BGPC", "RSRC", "END "};
    int last = -1;
    bool sawPage = false, sawBody = false, sawEnd = false;
    QString lastResource;
    while (r.ok() && !r.atEnd() && !sawEnd) {
        const char* tag = r.need(4);
        if (!tag)
            return false;
        int idx = -1;
        for (int i = 0; i < 8; ++i)
            if (std::memcmp(tag, order[i], 4) == 0)
                idx = i;
        if (idx < 0 || (idx == 6 && version != 1))
            return false;
        if (idx < last || (idx == last && idx != 6))
            return false;
        last = idx;
        const QByteArray data = r.bytes();
        if (!r.ok())
            return false;
        if ((idx >= 1 && idx <= 3) && data.size() > limits.maxHtml)
            return false;
        switch (idx) {
        case 0:
            if (!readPage(data, img.page))
                return false;
            sawPage = true;
            break;
        case 1: {
            if (version == 2) {
                img.body = data;
            } else {
                img.bodyHtml = QString::fromUtf8(data);
                if (img.bodyHtml.toUtf8() != data)
                    return false;
            }
            sawBody = true;
            break;
        }
        case 2:
        case 3: {
            QString html = QString::fromUtf8(data);
            if (html.isEmpty() || html.toUtf8() != data)
                return false;
            (idx == 2 ? img.headerHtml : img.footerHtml) = html;
            break;
        }
        case 4:
            if (!readWatermark(data, img.watermark))
                return false;
            break;
        case 5: {
            Reader b(data.constData(), data.size());
            const quint8 mode = b.u8();
            img.background.resource = b.str();
            if (!b.ok() || !b.atEnd() || (mode != Background::Tile && mode != Background::Stretch)
                || !ResourceStore::isResourceName(img.background.resource))
                return false;
            img.background.mode = Background::Mode(mode);
            break;
        }
        case 6: {
            if (qsizetype(resources->size()) >= limits.maxResources)
                return false;
            Reader b(data.constData(), data.size());
            Pending p;
            p.name = b.str();
            p.bytes = b.bytes();
            if (!b.ok() || !b.atEnd())
                return false;
            if (!lastResource.isEmpty() && !(lastResource < p.name))
                return false;
            lastResource = p.name;
            resources->push_back(std::move(p));
            break;
        }
        case 7:
            if (!data.isEmpty())
                return false;
            sawEnd = true;
            break;
        }
    }
    return r.ok() && sawPage && sawBody && sawEnd;
}

// Resource bytes are read in place from an image that owns its buffer (the
// store then holds the image); from any other they are copied.
QByteArray slice(const char* p, qsizetype n, bool inPlace)
{
    return inPlace ? QByteArray::fromRawData(p, n) : QByteArray(p, n);
}

bool readResources2(Reader& r, std::vector<Pending>& out, bool inPlace, const CodecLimits& limits)
{
    QString lastResource;
    qint64 total = 0; // what the resources take once inflated, capped like a payload
    for (;;) {
        const char* tag = r.need(4);
        const quint32 length = r.u32();
        const char* data = r.need(qsizetype(length));
        if (!tag || !data)
            return false;
        if (std::memcmp(tag, "END ", 4) == 0)
            return length == 0 && r.atEnd();
        if (std::memcmp(tag, "RSRC", 4) != 0)
            return false;
        if (qsizetype(out.size()) >= limits.maxResources)
            return false;
        Reader b(data, qsizetype(length));
        Pending p;
        p.name = b.str();
        const quint8 method = b.u8();
        const quint32 size = b.u32();
        const quint32 storedSize = b.u32();
        const char* storedAt = b.need(qsizetype(storedSize));
        const QByteArray stored = storedAt ? slice(storedAt, qsizetype(storedSize), inPlace) : QByteArray();
        if (!b.ok() || !b.atEnd() || !ResourceStore::isResourceName(p.name))
            return false;
        if (!lastResource.isEmpty() && !(lastResource < p.name))
            return false;
        lastResource = p.name;
        total += size;
        if (size == 0 || qint64(size) > ResourceStore::kMaxBytes || total > limits.maxPayload)
            return false;
        if (method == 0) {
            if (qsizetype(size) != stored.size())
                return false;
            p.bytes = stored;
        } else if (method == 1) {
            if (stored.isEmpty())
                return false;
            p.packed = stored;
            p.packedSize = qsizetype(size);
        } else {
            return false;
        }
        out.push_back(std::move(p));
    }
}

// Checked pictures into the store; the parts that name one must find it.
bool finish(DocImage& img, std::vector<Pending>& resources, ResourceStore& store)
{
    auto has = [&](const QString& name) {
        return std::any_of(resources.cbegin(), resources.cend(), [&](const Pending& p) { return p.name == name; });
    };
    if (img.watermark.kind == Watermark::Picture && !has(img.watermark.resource))
        return false;
    if (img.background.mode != Background::None && !has(img.background.resource))
        return false;
    for (Pending& p : resources) {
        store.insertVerified(p.name, p.bytes, p.packed, p.size);
        img.resources.insert(p.name, p.bytes);
        if (!p.packed.isEmpty())
            img.packed.insert(p.name, p.packed);
    }
    return true;
}

bool parseVersion1(const QByteArray& bytes, DocImage& img, std::vector<Pending>& resources, const CodecLimits& limits)
{
    if (bytes.size() < kHeaderSize)
        return false;
    Reader h(bytes.constData() + 6, kHeaderSize - 6);
    h.u16();
    const quint16 flags = h.u16();
    const quint32 length = h.u32();
    if ((flags & ~kFlagZlib) != 0 || qint64(length) > limits.maxPayload)
        return false;
    QByteArray payload;
    const char* rest = bytes.constData() + kHeaderSize;
    const qsizetype restSize = bytes.size() - kHeaderSize;
    if (flags & kFlagZlib) {
        if (!inflateBytes(rest, restSize, qsizetype(length), payload))
            return false;
    } else {
        if (restSize != qsizetype(length))
            return false;
        payload = QByteArray(rest, restSize);
    }
    Reader r(payload.constData(), payload.size());
    img.version = 1;
    return readChunks(r, 1, img, &resources, limits) && r.atEnd();
}

bool ownsBuffer(const QByteArray& bytes)
{
    return const_cast<QByteArray&>(bytes).data_ptr().d_ptr() != nullptr;
}

struct Header2 {
    quint16 flags = 0;
    quint32 textLength = 0, packedLength = 0;
};

bool readHeader2(const QByteArray& bytes, Header2& h, const CodecLimits& limits)
{
    if (bytes.size() < kHeaderSize2)
        return false;
    Reader r(bytes.constData() + 6, kHeaderSize2 - 6);
    r.u16();
    h.flags = r.u16();
    h.textLength = r.u32();
    h.packedLength = r.u32();
    return (h.flags & ~kFlagZlib) == 0 && qint64(h.textLength) <= limits.maxPayload
        && qint64(h.packedLength) <= bytes.size() - kHeaderSize2;
}

bool readPictures2(
    const QByteArray& bytes, const Header2& h, std::vector<Pending>& resources, const CodecLimits& limits)
{
    const qsizetype at = kHeaderSize2 + qsizetype(h.packedLength);
    Reader r(bytes.constData() + at, bytes.size() - at);
    return readResources2(r, resources, ownsBuffer(bytes), limits);
}

bool readText2(const QByteArray& bytes, const Header2& h, DocImage& img, const CodecLimits& limits)
{
    const char* packed = bytes.constData() + kHeaderSize2;
    QByteArray text;
    if (h.flags & kFlagZlib) {
        if (!inflateBytes(packed, h.packedLength, qsizetype(h.textLength), text))
            return false;
    } else {
        if (h.packedLength != h.textLength)
            return false;
        text = QByteArray(packed, h.packedLength);
    }
    Reader t(text.constData(), text.size());
    img.version = 2;
    return readChunks(t, 2, img, nullptr, limits) && t.atEnd();
}

} // namespace

bool storedAsIs(const QString& name)
{
    return name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".jpg"))
        || name.endsWith(QLatin1String(".gif"));
}

QByteArray packResource(const QByteArray& bytes)
{
    return deflateBytes(bytes, 6);
}

QByteArray serializeImage(const DocImage& img)
{
    if (img.body.isEmpty())
        return serializeVersion1(img);
    Writer text;
    textChunks(text, img, img.body);
    chunk(text, "END ", {});
    const QByteArray packed = deflateBytes(text.out);

    qsizetype size = kHeaderSize2 + packed.size() + 8;
    for (auto it = img.resources.cbegin(); it != img.resources.cend(); ++it)
        size += 8 + 4 + it.key().size() * 3 + 1 + 4 + 4 + it.value().size();
    Writer w;
    w.out.reserve(size);
    w.out.append(kMagic, 6);
    w.u16(2);
    w.u16(kFlagZlib);
    w.u32(quint32(text.out.size()));
    w.u32(quint32(packed.size()));
    w.out.append(packed);
    for (auto it = img.resources.cbegin(); it != img.resources.cend(); ++it) { // QMap: sorted
        const bool asIs = storedAsIs(it.key());
        QByteArray stored;
        if (asIs) {
            stored = it.value();
        } else {
            stored = img.packed.value(it.key());
            if (stored.isEmpty())
                stored = packResource(it.value());
        }
        const QByteArray name = it.key().toUtf8();
        w.out.append("RSRC", 4);
        w.u32(quint32(4 + name.size() + 1 + 4 + 4 + stored.size()));
        w.bytes(name);
        w.u8(asIs ? 0 : 1);
        w.u32(quint32(it.value().size()));
        w.bytes(stored);
    }
    chunk(w, "END ", {});
    return w.out;
}

bool parseImage(const QByteArray& bytes, DocImage& out, ResourceStore& store, const CodecLimits& limits,
    const std::function<bool(const DocImage&)>& alongside)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 6) != 0)
        return false;
    const quint16 version = qFromLittleEndian<quint16>(bytes.constData() + 6);
    DocImage img;
    std::vector<Pending> resources;
    std::optional<Checks> checks;
    if (version == 1) {
        // Text and pictures share one stream.
        if (!parseVersion1(bytes, img, resources, limits))
            return false;
        checks.emplace(resources);
    } else if (version == 2) {
        // The picture part follows the text part but is read first, so that its pictures are
        // hashed while the text is inflated, read and (by `alongside`) decoded.
        Header2 h;
        if (!readHeader2(bytes, h, limits) || !readPictures2(bytes, h, resources, limits))
            return false;
        checks.emplace(resources);
        if (!readText2(bytes, h, img, limits))
            return false;
    } else {
        return false;
    }
    if (alongside && !alongside(img))
        return false;
    ResourceStore pictures;
    if (!checks->wait() || !withinPixels(resources, limits) || !finish(img, resources, pictures))
        return false;
    if (version == 2 && ownsBuffer(bytes) && !resources.empty())
        pictures.holdSource(bytes);
    store.absorb(pictures);
    out = std::move(img);
    return true;
}

} // namespace yz::office
