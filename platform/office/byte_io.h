#pragma once
// Little-endian writing and checked reading of the byte image's fields.

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace yz::office {

class ByteWriter {
public:
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void u64(quint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        out.append(b, 8);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void bytes(const QByteArray& b)
    {
        u32(quint32(b.size()));
        out.append(b);
    }
    void str(const QString& s) { bytes(s.toUtf8()); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, out.data() + at); }
    QByteArray out;
};

// Every read past the end, or a bad value noted with fail(), leaves ok() false.
class ByteReader {
public:
    ByteReader(const char* p, qsizetype n) : p_(p), n_(n) { }
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == n_; }
    qsizetype left() const { return n_ - pos_; }
    const char* need(qsizetype k)
    {
        if (!ok_ || k < 0 || k > left()) {
            ok_ = false;
            return nullptr;
        }
        const char* r = p_ + pos_;
        pos_ += k;
        return r;
    }
    quint8 u8()
    {
        auto* b = need(1);
        return b ? quint8(*b) : 0;
    }
    quint16 u16()
    {
        auto* b = need(2);
        return b ? qFromLittleEndian<quint16>(b) : 0;
    }
    quint32 u32()
    {
        auto* b = need(4);
        return b ? qFromLittleEndian<quint32>(b) : 0;
    }
    quint64 u64()
    {
        auto* b = need(8);
        return b ? qFromLittleEndian<quint64>(b) : 0;
    }
    qint32 i32() { return qint32(u32()); }
    QByteArray bytes()
    {
        const quint32 k = u32();
        auto* b = need(qsizetype(k));
        return b ? QByteArray(b, qsizetype(k)) : QByteArray();
    }
    QString str()
    {
        const QByteArray b = bytes();
        QString s = QString::fromUtf8(b);
        if (s.toUtf8() != b)
            ok_ = false; // no invalid UTF-8
        return s;
    }
    void fail() { ok_ = false; }

private:
    const char* p_;
    qsizetype n_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

} // namespace yz::office
