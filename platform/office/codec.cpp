#include "office/codec.h"

#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace yz::office {

namespace {

constexpr char kMagic[6] = {'Y', 'Z', 'D', 'O', 'C', 0x1A};
constexpr quint16 kVersion = 1;
constexpr quint16 kFlagZlib = 1;
constexpr int kHeaderSize = 6 + 2 + 2 + 4;

class Writer {
public:
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); }
    void u32(quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); }
    void i32(qint32 v) { u32(quint32(v)); }
    void bytes(const QByteArray &b) { u32(quint32(b.size())); out.append(b); }
    void str(const QString &s) { bytes(s.toUtf8()); }
    QByteArray out;
};

class Reader {
public:
    Reader(const char *p, qsizetype n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == n_; }
    qsizetype left() const { return n_ - pos_; }
    const char *need(qsizetype k) {
        if (!ok_ || k < 0 || k > left()) { ok_ = false; return nullptr; }
        const char *r = p_ + pos_;
        pos_ += k;
        return r;
    }
    quint8 u8() { auto *b = need(1); return b ? quint8(*b) : 0; }
    quint16 u16() { auto *b = need(2); return b ? qFromLittleEndian<quint16>(b) : 0; }
    quint32 u32() { auto *b = need(4); return b ? qFromLittleEndian<quint32>(b) : 0; }
    qint32 i32() { return qint32(u32()); }
    QByteArray bytes() {
        const quint32 k = u32();
        auto *b = need(qsizetype(k));
        return b ? QByteArray(b, qsizetype(k)) : QByteArray();
    }
    QString str() {
        const QByteArray b = bytes();
        QString s = QString::fromUtf8(b);
        if (s.toUtf8() != b) ok_ = false;  // no invalid UTF-8
        return s;
    }
    void fail() { ok_ = false; }

private:
    const char *p_;
    qsizetype n_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

void chunk(Writer &w, const char tag[5], const QByteArray &data) {
    w.out.append(tag, 4);
    w.bytes(data);
}

QByteArray deflateBytes(const QByteArray &in) {
    z_stream s{};
    if (deflateInit2(&s, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&s, uLong(in.size()))));
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    const auto produced = qsizetype(s.total_out);
    deflateEnd(&s);
    if (rc != Z_STREAM_END) return {};
    out.resize(produced);
    return out;
}

// Inflates exactly `expected` bytes; more, less or a broken stream fails.
bool inflateBytes(const char *p, qsizetype n, qsizetype expected, QByteArray &out) {
    z_stream s{};
    if (inflateInit2(&s, 15) != Z_OK) return false;
    out.resize(expected + 1);  // one spare byte detects an over-long stream
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
    s.avail_in = uInt(n);
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const auto produced = qsizetype(s.total_out);
    const bool allInput = s.avail_in == 0;
    inflateEnd(&s);
    if (rc != Z_STREAM_END || produced != expected || !allInput) return false;
    out.resize(expected);
    return true;
}

QByteArray pageChunk(const PageSetup &p) {
    Writer w;
    w.u16(quint16(p.paper));
    w.i32(p.width); w.i32(p.height);
    w.u8(p.landscape ? 1 : 0);
    w.i32(p.marginLeft); w.i32(p.marginTop); w.i32(p.marginRight); w.i32(p.marginBottom);
    w.i32(p.headerDistance); w.i32(p.footerDistance);
    return w.out;
}

bool readPage(const QByteArray &d, PageSetup &p) {
    Reader r(d.constData(), d.size());
    const quint16 paper = r.u16();
    p.paper = Paper(paper);
    p.width = r.i32(); p.height = r.i32();
    const quint8 land = r.u8();
    p.marginLeft = r.i32(); p.marginTop = r.i32(); p.marginRight = r.i32(); p.marginBottom = r.i32();
    p.headerDistance = r.i32(); p.footerDistance = r.i32();
    const bool knownPaper = (paper >= 1 && paper <= 7) || paper == 100;
    p.landscape = land == 1;
    return r.ok() && r.atEnd() && knownPaper && land <= 1 && p.valid();
}

QByteArray watermarkChunk(const Watermark &m) {
    Writer w;
    w.u8(m.kind);
    if (m.kind == Watermark::Text) {
        w.str(m.text); w.str(m.family); w.u16(m.sizePt); w.u32(m.color);
        w.u16(quint16(m.angle)); w.u8(m.opacity);
    } else {
        w.str(m.resource); w.u16(m.scale); w.u8(m.washout ? 1 : 0);
    }
    return w.out;
}

bool readWatermark(const QByteArray &d, Watermark &m) {
    Reader r(d.constData(), d.size());
    const quint8 kind = r.u8();
    m = Watermark{};
    if (kind == Watermark::Text) {
        m.kind = Watermark::Text;
        m.text = r.str(); m.family = r.str(); m.sizePt = r.u16(); m.color = r.u32();
        m.angle = qint16(r.u16()); m.opacity = r.u8();
        if (m.text.isEmpty() || m.text.size() > 1000 || m.family.size() > 200 || m.sizePt < 1 ||
            m.sizePt > 500 || m.angle < -180 || m.angle > 180 || m.opacity > 100)
            return false;
    } else if (kind == Watermark::Picture) {
        m.kind = Watermark::Picture;
        m.resource = r.str(); m.scale = r.u16();
        const quint8 wash = r.u8();
        m.washout = wash == 1;
        if (wash > 1 || m.scale < 1 || m.scale > 1000 || !ResourceStore::isResourceName(m.resource)) return false;
    } else {
        return false;
    }
    return r.ok() && r.atEnd();
}

}  // namespace

QByteArray serializeImage(const DocImage &img) {
    Writer p;
    chunk(p, "PAGE", pageChunk(img.page));
    chunk(p, "BODY", img.bodyHtml.toUtf8());
    if (!img.headerHtml.isEmpty()) chunk(p, "HEAD", img.headerHtml.toUtf8());
    if (!img.footerHtml.isEmpty()) chunk(p, "FOOT", img.footerHtml.toUtf8());
    if (img.watermark.kind != Watermark::None) chunk(p, "WMRK", watermarkChunk(img.watermark));
    if (img.background.mode != Background::None) {
        Writer b;
        b.u8(img.background.mode);
        b.str(img.background.resource);
        chunk(p, "BGPC", b.out);
    }
    for (auto it = img.resources.cbegin(); it != img.resources.cend(); ++it) {  // QMap: sorted
        Writer r;
        r.str(it.key());
        r.bytes(it.value());
        chunk(p, "RSRC", r.out);
    }
    chunk(p, "END ", {});

    const QByteArray packed = deflateBytes(p.out);
    Writer h;
    h.out.append(kMagic, 6);
    h.u16(kVersion);
    h.u16(kFlagZlib);
    h.u32(quint32(p.out.size()));
    h.out.append(packed);
    return h.out;
}

bool parseImage(const QByteArray &bytes, DocImage &out, ResourceStore &store, const CodecLimits &limits) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 6) != 0) return false;
    Reader h(bytes.constData() + 6, kHeaderSize - 6);
    const quint16 version = h.u16();
    const quint16 flags = h.u16();
    const quint32 length = h.u32();
    if (version != kVersion || (flags & ~kFlagZlib) != 0) return false;
    if (qint64(length) > limits.maxPayload) return false;

    QByteArray payload;
    const char *rest = bytes.constData() + kHeaderSize;
    const qsizetype restSize = bytes.size() - kHeaderSize;
    if (flags & kFlagZlib) {
        if (!inflateBytes(rest, restSize, qsizetype(length), payload)) return false;
    } else {
        if (restSize != qsizetype(length)) return false;
        payload = QByteArray(rest, restSize);
    }

    DocImage img;
    ResourceStore pictures;
    Reader r(payload.constData(), payload.size());
    // Order of the tags; RSRC may repeat, the others appear at most once.
    static const char *const order[] = {"PAGE", "BODY", "HEAD", "FOOT", "WMRK", "BGPC", "RSRC", "END "};
    int last = -1;
    bool sawPage = false, sawBody = false, sawEnd = false;
    QString lastResource;
    int resourceCount = 0;
    qint64 pixels = 0;
    while (r.ok() && !r.atEnd() && !sawEnd) {
        const char *tag = r.need(4);
        if (!tag) return false;
        int idx = -1;
        for (int i = 0; i < 8; ++i)
            if (std::memcmp(tag, order[i], 4) == 0) idx = i;
        if (idx < 0) return false;
        if (idx < last || (idx == last && idx != 6)) return false;
        last = idx;
        const QByteArray data = r.bytes();
        if (!r.ok()) return false;
        if ((idx >= 1 && idx <= 3) && data.size() > limits.maxHtml) return false;
        switch (idx) {
        case 0: if (!readPage(data, img.page)) return false; sawPage = true; break;
        case 1: {
            img.bodyHtml = QString::fromUtf8(data);
            if (img.bodyHtml.toUtf8() != data) return false;
            sawBody = true;
            break;
        }
        case 2: case 3: {
            QString html = QString::fromUtf8(data);
            if (html.isEmpty() || html.toUtf8() != data) return false;
            (idx == 2 ? img.headerHtml : img.footerHtml) = html;
            break;
        }
        case 4: if (!readWatermark(data, img.watermark)) return false; break;
        case 5: {
            Reader b(data.constData(), data.size());
            const quint8 mode = b.u8();
            img.background.resource = b.str();
            if (!b.ok() || !b.atEnd() || (mode != Background::Tile && mode != Background::Stretch) ||
                !ResourceStore::isResourceName(img.background.resource))
                return false;
            img.background.mode = Background::Mode(mode);
            break;
        }
        case 6: {
            if (++resourceCount > limits.maxResources) return false;
            Reader b(data.constData(), data.size());
            const QString name = b.str();
            const QByteArray pic = b.bytes();
            if (!b.ok() || !b.atEnd()) return false;
            if (!lastResource.isEmpty() && !(lastResource < name)) return false;
            lastResource = name;
            if (!ResourceStore::isAttachmentName(name)) {
                const QSize sz = ResourceStore::peekSize(pic);
                if (!sz.isValid()) return false;
                pixels += qint64(sz.width()) * sz.height();
                if (pixels > limits.maxPixels) return false;
            }
            if (!pictures.insertChecked(name, pic)) return false;
            img.resources.insert(name, pic);
            break;
        }
        case 7: if (!data.isEmpty()) return false; sawEnd = true; break;
        }
    }
    if (!r.ok() || !r.atEnd() || !sawPage || !sawBody || !sawEnd) return false;
    if (img.watermark.kind == Watermark::Picture && !pictures.contains(img.watermark.resource)) return false;
    if (img.background.mode != Background::None && !pictures.contains(img.background.resource)) return false;

    store.absorb(pictures);
    out = std::move(img);
    return true;
}

}  // namespace yz::office
