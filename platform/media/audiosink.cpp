/*
 * Plays 16-bit mono speech on the default output device through a Qt Multimedia sink that is
 * opened in push mode, so the speaker writes bytes into the device `start` returns. `start` fails,
 * leaving nothing open, when there is no device, the format is not supported or the sink will not
 * start.
 */
#include "media/audiosink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace yz::media {

namespace {

class SinkOutput : public speech::AudioOutput {
public:
    bool start(int sampleRate) override
    {
        // Any earlier sink is closed first, so a second start never leaves two open.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
        // Mono Int16 is two bytes a sample, so at 22050 Hz the buffer set below holds 44100 bytes.
        sink_ = std::make_unique<QAudioSink>(device, format);
        // About a second in hand, so a busy window thread does not make the speech stutter.
        sink_->setBufferSize(sampleRate * 2);
        io_ = sink_->start();
        // The sink is dropped on failure, so `bytesFree` reads 0 until a later start succeeds.
        if (!io_) {
            sink_.reset();
            return false;
        }
        return true;
    }
    qint64 bytesFree() const override { return sink_ && io_ ? sink_->bytesFree() : 0; }
    qint64 write(const char* data, qint64 bytes) override { return io_ ? io_->write(data, bytes) : 0; }
    void suspend() override
    {
        if (sink_)
            sink_->suspend();
    }
    void resume() override
    {
        if (sink_)
            sink_->resume();
    }
    void stop() override
    {
        if (sink_)
            sink_->stop();
        // The device came from the sink, so it is forgotten along with it.
        io_ = nullptr;
        sink_.reset();
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
};

} // namespace

std::unique_ptr<speech::AudioOutput> makeAudioSink()
{
    return std::make_unique<SinkOutput>();
}

} // namespace yz::media
