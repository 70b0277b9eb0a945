#pragma once
// The WAV form the engine writes: RIFF/WAVE, one PCM "fmt " chunk, one "data" chunk. The
// writer and the reader (tests, checks) share this one description of the header.
#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace yz::speech {

inline constexpr int kWavHeaderBytes = 44;
inline constexpr int kChannels = 1;
inline constexpr int kBitsPerSample = 16;
// The RIFF size fields are 32 bits: the data may not grow past this.
inline constexpr qint64 kMaxWavDataBytes = 0xFFFFFFFFLL - (kWavHeaderBytes - 8);

struct WavInfo {
    quint16 format = 0; // 1 = PCM
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    quint32 riffBytes = 0; // the RIFF chunk's size field
    quint32 dataBytes = 0; // the data chunk's size field
    qint64 dataOffset = 0; // where the samples begin in the file
    double seconds() const { return byteRate ? double(dataBytes) / byteRate : 0.0; }
};

// 16-bit mono PCM at sampleRate with dataBytes of samples after it.
QByteArray wavHeader(int sampleRate, quint32 dataBytes);
// The header fields of a WAV file's bytes; nullopt when it is no RIFF/WAVE with a PCM format
// and a data chunk.
std::optional<WavInfo> readWavInfo(const QByteArray& bytes);

} // namespace yz::speech
