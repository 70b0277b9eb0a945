#pragma once
// Small media fixtures made by the tests themselves.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtEndian>
#include <cmath>

namespace yztest {

// A mono 16-bit PCM WAV of `ms` milliseconds (a quiet 440 Hz tone); 0 ms gives a header only.
inline bool writeWav(const QString& path, int ms, int rate = 8000)
{
    const quint32 samples = quint32(qint64(rate) * ms / 1000);
    const quint32 dataBytes = samples * 2;
    QByteArray b;
    auto u32 = [&b](quint32 v) {
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char*>(&v), 4);
    };
    auto u16 = [&b](quint16 v) {
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char*>(&v), 2);
    };
    b.append("RIFF");
    u32(36 + dataBytes);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    b.append("data");
    u32(dataBytes);
    for (quint32 i = 0; i < samples; ++i)
        u16(quint16(qint16(2000 * std::sin(2 * M_PI * 440.0 * i / rate))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A small MJPEG AVI with 10 frames, made by GStreamer's own tools.
inline bool writeMjpegAvi(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=10"), QStringLiteral("!"),
            QStringLiteral("video/x-raw,width=64,height=48,framerate=10/1"), QStringLiteral("!"),
            QStringLiteral("jpegenc"), QStringLiteral("!"), QStringLiteral("avimux"), QStringLiteral("!"),
            QStringLiteral("filesink"), QStringLiteral("location=") + path});
    return p.waitForFinished(20000) && p.exitCode() == 0 && QFile(path).size() > 0;
}

} // namespace yztest
