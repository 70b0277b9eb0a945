#pragma once
// Where an engine's speech is played: 16-bit mono PCM pushed in pieces. The real form is a Qt
// Multimedia sink on the default output device, made by the multimedia module
// (media/multimediamodule.h), which the first real output loads; without the module there is no
// device. Tests put a fake form in its place that only records what it was given.
#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

namespace yz::speech {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the device for 16-bit mono samples at sampleRate; false when there is none.
    virtual bool start(int sampleRate) = 0;
    // How many bytes write() takes now.
    virtual qint64 bytesFree() const = 0;
    virtual qint64 write(const char* data, qint64 bytes) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Drops what is buffered and closes the device.
    virtual void stop() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
// An empty factory puts the real form back. Engines take an output when they first speak.
void setAudioOutputFactory(AudioOutputFactory factory);
std::unique_ptr<AudioOutput> makeAudioOutput();

// What one fake output was asked to do.
struct FakeAudioRecord {
    int starts = 0;
    int stops = 0;
    int suspends = 0;
    int resumes = 0;
    int sampleRate = 0;
    bool running = false;
    bool suspended = false;
    QByteArray played; // every byte written while running, in order
};

// Installs a factory of fake outputs that take everything at once; the list gets the record of
// each output it makes, in order.
using FakeAudioRecords = std::vector<std::shared_ptr<FakeAudioRecord>>;
std::shared_ptr<FakeAudioRecords> useFakeAudioOutputs();

} // namespace yz::speech
