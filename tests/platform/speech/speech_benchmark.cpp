// Synthesis speed of a 10,000-character Chinese text as a multiple of real time, and the time
// from a reading's start to its first sound. Each figure is taken for the engine and for the
// raw library path (the whole text handed to espeak-ng in one call on the same worker), in
// turns within one run.
#include "speech_test_util.h"

#include "speech/audiooutput.h"
#include "speech/synthworker.h"
#include "speech/wavfile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>

namespace {

using namespace yz::speech;
using namespace speechtest;

const QString& benchText()
{
    static const QString t = chineseText(10000);
    return t;
}

// The raw path: one job, one piece holding the whole text, its samples written straight into
// a plain file when one is given. Returns samples made; the time to the first samples in firstMs.
qint64 rawSynthesis(double* firstMs, QFile* file = nullptr)
{
    auto job = std::make_shared<SynthJob>();
    job->voice = kMandarin.toUtf8();
    job->wordsPerMinute = wordsPerMinute(0);
    job->segments = {benchText().toUtf8()};
    std::atomic<qint64> samples{0};
    std::atomic<bool> done{false};
    QElapsedTimer t;
    t.start();
    std::atomic<qint64> first{-1};
    job->onSamples = [&](const short* s, int n) {
        if (first.load() < 0)
            first = t.nsecsElapsed();
        samples += n;
        if (file)
            file->write(reinterpret_cast<const char*>(s), qint64(n) * 2);
        // The first-sound run needs no more than the first sound.
        return !firstMs;
    };
    job->onDone = [&](bool) { done = true; };
    SynthWorker::instance().submit(job);
    while (!done)
        QThread::usleep(200);
    if (firstMs)
        *firstMs = first.load() / 1e6;
    return samples;
}

void BM_WavEngine(benchmark::State& state)
{
    ensureApp();
    QTemporaryDir dir;
    SpeechEngine e(standardConfig());
    e.init();
    double audio = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = e.speakToWaveFile(0, benchText(), dir.filePath(QStringLiteral("b.wav")));
        wall += t.nsecsElapsed() / 1e9;
        if (!ok)
            state.SkipWithError("no file");
        audio += readWavInfo(fileBytes(dir.filePath(QStringLiteral("b.wav"))))->seconds();
    }
    state.counters["x_real_time"] = audio / wall;
    state.counters["audio_s"] = audio / double(state.iterations());
}

void BM_WavRaw(benchmark::State& state)
{
    ensureApp();
    SynthWorker::instance().voices(QString());
    QTemporaryDir dir;
    double audio = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QFile file(dir.filePath(QStringLiteral("raw.pcm")));
        file.open(QIODevice::WriteOnly);
        const qint64 samples = rawSynthesis(nullptr, &file);
        file.close();
        wall += t.nsecsElapsed() / 1e9;
        audio += samples / 22050.0;
    }
    state.counters["x_real_time"] = audio / wall;
    state.counters["audio_s"] = audio / double(state.iterations());
}

void BM_FirstSoundEngine(benchmark::State& state)
{
    ensureApp();
    auto records = useFakeAudioOutputs();
    SpeechEngine e(standardConfig());
    e.init();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        e.speak(0, benchText());
        const auto& out = records->back();
        while (out->played.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(100);
        }
        total += t.nsecsElapsed() / 1e6;
        e.stop();
        out->played.clear();
    }
    state.counters["first_sound_ms"] = total / double(state.iterations());
    setAudioOutputFactory({});
}

void BM_FirstSoundRaw(benchmark::State& state)
{
    ensureApp();
    SynthWorker::instance().voices(QString());
    double total = 0;
    for (auto _ : state) {
        double first = 0;
        rawSynthesis(&first);
        total += first;
    }
    state.counters["first_sound_ms"] = total / double(state.iterations());
}

// In turns: engine, raw, engine, raw.
BENCHMARK(BM_WavEngine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WavRaw)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstSoundEngine)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstSoundRaw)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WavEngine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WavRaw)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
