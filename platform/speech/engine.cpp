#include "speech/engine.h"

#include "speech/audiooutput.h"
#include "speech/synthworker.h"
#include "speech/textsegments.h"
#include "speech/wavfile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace yz::speech {

namespace {

// How far synthesis may run ahead of the player (about 24 s of speech); a paused reading of a
// long document then holds this much, not the whole document.
constexpr qsizetype kMaxAhead = 1 << 20;
constexpr int kFeedMs = 10;
// Until the first sound is handed over the player is looked at more often: a reading should
// start at once.
constexpr int kFirstFeedMs = 1;

// PCM on its way from the worker to the player.
struct Playback {
    std::mutex m;
    QByteArray pending;
    bool synthDone = false;
};

// Waits for the worker on the window thread without taking input, so windows still paint.
void waitFor(const std::function<bool()>& done)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(5);
        if (!done())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    while (!done())
        QThread::msleep(2);
}

} // namespace

int wordsPerMinute(int rate)
{
    rate = std::clamp(rate, -10, 10);
    return int(std::lround(rate >= 0 ? 175 + 27.5 * rate : 175 + 9.5 * rate));
}

struct SpeechEngine::Impl {
    SpeechConfig config;
    bool initialised = false;
    QString voice;
    int rate = 0;
    bool paused = false;
    std::unique_ptr<AudioOutput> output;
    std::shared_ptr<SynthJob> job;
    std::shared_ptr<Playback> playback;
    std::unique_ptr<QTimer> feeder;

    QStringList offered() const
    {
        const QStringList installed = SynthWorker::instance().voices(config.dataPath);
        if (config.voiceOrder.isEmpty())
            return installed;
        QStringList out;
        for (const QString& v : config.voiceOrder)
            if (installed.contains(v) && !out.contains(v))
                out << v;
        return out;
    }

    std::shared_ptr<SynthJob> makeJob(const QString& text) const
    {
        auto j = std::make_shared<SynthJob>();
        j->dataPath = config.dataPath;
        j->voice = voice.toUtf8();
        j->wordsPerMinute = wordsPerMinute(rate);
        j->segments = splitIntoSegments(text);
        return j;
    }

    void cancel()
    {
        if (job)
            job->cancelled = true;
        job.reset();
        playback.reset();
        if (feeder)
            feeder->stop();
        if (output)
            output->stop();
    }

    // Hands what the worker made to the player, as much as it takes now.
    void feed()
    {
        if (!playback) {
            feeder->stop();
            return;
        }
        if (paused || !output)
            return;
        std::unique_lock lock(playback->m);
        const qint64 room = output->bytesFree();
        const qint64 n = std::min<qint64>(room, playback->pending.size());
        if (n > 0) {
            const qint64 taken = output->write(playback->pending.constData(), n);
            if (taken > 0)
                playback->pending.remove(0, taken);
            if (taken > 0 && feeder->interval() != kFeedMs)
                feeder->setInterval(kFeedMs);
        }
        const bool drained = playback->pending.isEmpty();
        const bool finished = drained && playback->synthDone;
        lock.unlock();
        if (n > 0)
            SynthWorker::instance().wake();
        if (finished) {
            // The device plays out what it holds; only a stop cuts it short.
            job.reset();
            playback.reset();
            feeder->stop();
        }
    }
};

SpeechEngine::SpeechEngine(SpeechConfig config) : d_(std::make_unique<Impl>())
{
    d_->config = std::move(config);
}

SpeechEngine::~SpeechEngine()
{
    release();
}

bool SpeechEngine::init()
{
    d_->cancel();
    d_->initialised = true;
    d_->paused = false;
    d_->rate = 0;
    const QStringList voices = d_->offered();
    d_->voice = voices.value(0);
    return !voices.isEmpty();
}

void SpeechEngine::release()
{
    if (!d_)
        return;
    d_->cancel();
    d_->output.reset();
    d_->feeder.reset();
    d_->initialised = false;
    d_->paused = false;
}

bool SpeechEngine::initialised() const
{
    return d_->initialised;
}

QStringList SpeechEngine::listVoices() const
{
    return d_->initialised ? d_->offered() : QStringList();
}

bool SpeechEngine::selectVoice(const QString& name)
{
    if (!d_->initialised || name.isEmpty() || !d_->offered().contains(name))
        return false;
    d_->voice = name;
    return true;
}

void SpeechEngine::setRate(int rate)
{
    if (d_->initialised)
        d_->rate = std::clamp(rate, -10, 10);
}

QString SpeechEngine::voice() const
{
    return d_->voice;
}
int SpeechEngine::rate() const
{
    return d_->rate;
}

bool SpeechEngine::speak(int /*flags*/, const QString& text)
{
    if (!d_->initialised)
        return false;
    d_->cancel();
    if (d_->voice.isEmpty())
        return false;
    const int sampleRate = SynthWorker::instance().sampleRate(d_->config.dataPath);
    if (sampleRate <= 0)
        return false;
    if (!d_->output)
        d_->output = makeAudioOutput();
    if (!d_->output || !d_->output->start(sampleRate))
        return false;
    if (d_->paused)
        d_->output->suspend();

    auto playback = std::make_shared<Playback>();
    auto job = d_->makeJob(text);
    job->onSamples = [playback](const short* samples, int count) {
        std::lock_guard lock(playback->m);
        playback->pending.append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
        return true;
    };
    job->wantsMore = [playback] {
        std::lock_guard lock(playback->m);
        return playback->pending.size() < kMaxAhead;
    };
    job->onDone = [playback](bool) {
        std::lock_guard lock(playback->m);
        playback->synthDone = true;
    };
    d_->job = job;
    d_->playback = playback;
    if (!d_->feeder) {
        d_->feeder = std::make_unique<QTimer>();
        QObject::connect(d_->feeder.get(), &QTimer::timeout, [impl = d_.get()] { impl->feed(); });
    }
    d_->feeder->start(kFirstFeedMs);
    SynthWorker::instance().submit(job);
    return true;
}

bool SpeechEngine::speakToWaveFile(int /*flags*/, const QString& text, const QString& path)
{
    if (!d_->initialised || d_->voice.isEmpty() || path.isEmpty())
        return false;
    const int sampleRate = SynthWorker::instance().sampleRate(d_->config.dataPath);
    if (sampleRate <= 0)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(kWavHeaderBytes, '\0')) != kWavHeaderBytes)
        return false;

    // The worker writes the samples; this thread touches the file again only once it is done.
    struct Output {
        QSaveFile* file;
        qint64 bytes = 0;
        bool failed = false;
        std::atomic<bool> done{false};
        bool ok = false;
    };
    auto out = std::make_shared<Output>();
    out->file = &file;
    auto job = d_->makeJob(text);
    job->onSamples = [out](const short* samples, int count) {
        const qint64 n = qint64(count) * 2;
        if (out->bytes + n > kMaxWavDataBytes || out->file->write(reinterpret_cast<const char*>(samples), n) != n) {
            out->failed = true;
            return false;
        }
        out->bytes += n;
        return true;
    };
    job->onDone = [out](bool ok) {
        out->ok = ok;
        out->done.store(true, std::memory_order_release);
    };
    SynthWorker::instance().submit(job);
    waitFor([&out] { return out->done.load(std::memory_order_acquire); });

    if (!out->ok || out->failed) {
        file.cancelWriting();
        return false;
    }
    const QByteArray header = wavHeader(sampleRate, quint32(out->bytes));
    if (!file.seek(0) || file.write(header) != header.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SpeechEngine::stop()
{
    d_->cancel();
    return true;
}

void SpeechEngine::pause()
{
    if (!d_->initialised)
        return;
    d_->paused = true;
    if (d_->output)
        d_->output->suspend();
}

void SpeechEngine::resume()
{
    if (!d_->initialised || !d_->paused)
        return;
    d_->paused = false;
    if (d_->output)
        d_->output->resume();
}

bool SpeechEngine::paused() const
{
    return d_->paused;
}

bool SpeechEngine::speaking() const
{
    return d_->playback != nullptr;
}

} // namespace yz::speech
