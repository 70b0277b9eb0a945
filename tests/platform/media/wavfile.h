#pragma once
// Small media fixtures made by the tests themselves: WAV by hand, the rest by GStreamer's encoders.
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

// Runs one gst-launch-1.0 pipeline (its elements separated by blanks, without the sink) that
// ends in a file sink writing `path`; false when the tools or an element are missing or nothing
// was written. Allowed a minute: a loaded machine starts GStreamer slowly.
inline bool gstWrite(const QString& pipeline, const QString& path)
{
    QProcess p;
    QStringList args{QStringLiteral("-q")};
    args += pipeline.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args << QStringLiteral("!") << QStringLiteral("filesink") << QStringLiteral("location=") + path;
    p.start(QStringLiteral("gst-launch-1.0"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && QFile(path).size() > 0;
}

// Test-card video of `ms` milliseconds at `fps` frames a second, 160 x 128, raw for an encoder.
inline QString testCard(int ms, int fps)
{
    return QStringLiteral("videotestsrc num-buffers=%1 ! video/x-raw,format=I420,width=160,height=128,framerate=%2/1")
        .arg(qMax(1, ms * fps / 1000))
        .arg(fps);
}

// A tone of `ms` milliseconds in 10 ms buffers, raw for an encoder.
inline QString testTone(int ms, int channels = 1)
{
    return QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=441 ! audio/x-raw,rate=44100,channels=%2 ! "
                          "audioconvert")
        .arg(qMax(1, ms / 10))
        .arg(channels);
}

// A small MJPEG AVI with 10 frames.
inline bool writeMjpegAvi(const QString& path)
{
    return gstWrite(testCard(1000, 10) + QStringLiteral(" ! jpegenc ! avimux"), path);
}

// MP3 with an ID3 tag.
inline bool writeMp3(const QString& path, int ms)
{
    return gstWrite(testTone(ms) + QStringLiteral(" ! lamemp3enc ! id3v2mux"), path);
}

// An MPEG-2 program stream, as DVD-style .mpg files are: MPEG-2 video and MPEG audio.
inline bool writeMpeg2(const QString& path, int ms)
{
    return gstWrite(testCard(ms, 25) + QStringLiteral(" ! mpeg2enc format=3 ! mux. ") + testTone(ms, 2)
            + QStringLiteral(" ! avenc_mp2 ! mux. mpegpsmux name=mux"),
        path);
}

// H.264 video in the container `muxer` makes ("avimux", "mp4mux").
inline bool writeH264(const QString& path, int ms, const QString& muxer)
{
    return gstWrite(
        testCard(ms, 10) + QStringLiteral(" ! x264enc speed-preset=ultrafast ! h264parse ! ") + muxer, path);
}

} // namespace yztest
