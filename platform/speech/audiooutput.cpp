#include "speech/audiooutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace yz::speech {

namespace {

class SinkOutput : public AudioOutput {
public:
    bool start(int sampleRate) override
    {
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
        sink_ = std::make_unique<QAudioSink>(device, format);
        // About a second in hand, so a busy window thread does not make the speech stutter.
        sink_->setBufferSize(sampleRate * 2);
        io_ = sink_->start();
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
        io_ = nullptr;
        sink_.reset();
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
};

class FakeOutput : public AudioOutput {
public:
    explicit FakeOutput(std::shared_ptr<FakeAudioRecord> r) : r_(std::move(r)) { }
    bool start(int sampleRate) override
    {
        ++r_->starts;
        r_->sampleRate = sampleRate;
        r_->running = true;
        r_->suspended = false;
        return true;
    }
    qint64 bytesFree() const override { return r_->running && !r_->suspended ? (qint64(1) << 30) : 0; }
    qint64 write(const char* data, qint64 bytes) override
    {
        if (!r_->running || r_->suspended)
            return 0;
        r_->played.append(data, bytes);
        return bytes;
    }
    void suspend() override
    {
        ++r_->suspends;
        r_->suspended = true;
    }
    void resume() override
    {
        ++r_->resumes;
        r_->suspended = false;
    }
    void stop() override
    {
        ++r_->stops;
        r_->running = false;
    }

private:
    std::shared_ptr<FakeAudioRecord> r_;
};

AudioOutputFactory& factory()
{
    static AudioOutputFactory f;
    return f;
}

} // namespace

void setAudioOutputFactory(AudioOutputFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<AudioOutput> makeAudioOutput()
{
    if (factory())
        return factory()();
    return std::make_unique<SinkOutput>();
}

std::shared_ptr<FakeAudioRecords> useFakeAudioOutputs()
{
    auto records = std::make_shared<FakeAudioRecords>();
    setAudioOutputFactory([records] {
        auto r = std::make_shared<FakeAudioRecord>();
        records->push_back(r);
        return std::make_unique<FakeOutput>(r);
    });
    return records;
}

} // namespace yz::speech
