/*
 * Builds and reads the 44-byte header of a 16-bit mono PCM WAV file. wavHeader writes every field
 * in a fixed order, and readWavInfo walks the chunks so it can read headers written by other tools
 * too.
 */
#include "speech/wavfile.h"

#include <QtEndian>

namespace yz::speech {

namespace {

void put16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
quint16 get16(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 get32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

QByteArray wavHeader(int sampleRate, quint32 dataBytes)
{
    // Bytes per sample frame: 1 channel × 16 bits / 8 = 2, so a rate of 22050 gives a byte rate of
    // 44100.
    const quint16 blockAlign = kChannels * kBitsPerSample / 8;
    QByteArray h;
    h.reserve(kWavHeaderBytes);
    h.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the data plus the 36 remaining header
    // bytes.
    put32(h, dataBytes + (kWavHeaderBytes - 8));
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    // A PCM "fmt " body is 16 bytes, and format code 1 marks PCM.
    put32(h, 16);
    put16(h, 1);
    put16(h, kChannels);
    put32(h, quint32(sampleRate));
    put32(h, quint32(sampleRate) * blockAlign);
    put16(h, blockAlign);
    put16(h, kBitsPerSample);
    h.append("data", 4);
    put32(h, dataBytes);
    return h;
}

std::optional<WavInfo> readWavInfo(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavInfo info;
    info.riffBytes = get32(bytes, 4);
    bool haveFormat = false;
    qint64 at = 12;
    // Chunks in any order; each is padded to an even length.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = get32(bytes, at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size())
                return std::nullopt;
            info.format = get16(bytes, body);
            info.channels = get16(bytes, body + 2);
            info.sampleRate = get32(bytes, body + 4);
            info.byteRate = get32(bytes, body + 8);
            info.blockAlign = get16(bytes, body + 12);
            info.bitsPerSample = get16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk that comes before the format, or a format other than PCM, rejects the
            // file.
            if (!haveFormat || info.format != 1)
                return std::nullopt;
            info.dataBytes = size;
            info.dataOffset = body;
            return info;
        }
        // An odd size is followed by one pad byte, so a 5-byte chunk moves at forward by 8 + 5 + 1
        // = 14.
        at = body + qint64(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace yz::speech
