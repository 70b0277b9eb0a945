#include "speech/audiooutput.h"

#include "media/multimedialoader.h"
#include "media/multimediamodule.h"

namespace yz::speech {

namespace {

// The output without the multimedia module: no device, as on a machine without one, so a
// reading fails to start the way it does there.
class NoDevice : public AudioOutput {
public:
    bool start(int) override { return false; }
    qint64 bytesFree() const override { return 0; }
    qint64 write(const char*, qint64) override { return 0; }
    void suspend() override { }
    void resume() override { }
    void stop() override { }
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
    if (media::MultimediaModule* module = media::multimediaModule())
        if (std::unique_ptr<AudioOutput> out = module->createAudioOutput())
            return out;
    return std::make_unique<NoDevice>();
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
