#include "speech/synthworker.h"

#include "core/runtimelibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace yz::speech {

namespace {

// The program does not link espeak-ng: most runs never speak, and it would be loaded, with its
// audio libraries, at every start. Its functions are taken from the library when the worker first
// needs them.
struct EspeakApi {
    decltype(&espeak_ng_InitializePath) initializePath = nullptr;
    decltype(&espeak_ng_Initialize) initialize = nullptr;
    decltype(&espeak_ng_InitializeOutput) initializeOutput = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_ng_GetSampleRate) getSampleRate = nullptr;
    decltype(&espeak_ListVoices) listVoices = nullptr;
    decltype(&espeak_ng_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_ng_SetParameter) setParameter = nullptr;
    decltype(&espeak_ng_Synthesize) synthesize = nullptr;
    decltype(&espeak_ng_Terminate) terminate = nullptr;
};

// The run-time name of the library the headers describe (Debian's libespeak-ng1).
constexpr const char* kEspeakLibrary = "libespeak-ng.so.1";

std::optional<EspeakApi> loadEspeak()
{
    const RuntimeLibrary lib(kEspeakLibrary);
    EspeakApi a;
    const bool complete = lib.resolve("espeak_ng_InitializePath", a.initializePath)
        && lib.resolve("espeak_ng_Initialize", a.initialize)
        && lib.resolve("espeak_ng_InitializeOutput", a.initializeOutput)
        && lib.resolve("espeak_SetSynthCallback", a.setSynthCallback)
        && lib.resolve("espeak_ng_GetSampleRate", a.getSampleRate) && lib.resolve("espeak_ListVoices", a.listVoices)
        && lib.resolve("espeak_ng_SetVoiceByName", a.setVoiceByName)
        && lib.resolve("espeak_ng_SetParameter", a.setParameter) && lib.resolve("espeak_ng_Synthesize", a.synthesize)
        && lib.resolve("espeak_ng_Terminate", a.terminate);
    return complete ? std::optional<EspeakApi>(a) : std::nullopt;
}

// Null when the library cannot be loaded or lacks a function: speech then fails as when the
// library does not start. Called on the worker thread; the static's start runs once all the same.
const EspeakApi* espeakApi()
{
    static const std::optional<EspeakApi> api = loadEspeak();
    return api ? &*api : nullptr;
}

// The job whose piece is being synthesised; set and read on the worker thread only.
SynthJob* gCurrentJob = nullptr;

int receiveSamples(short* samples, int count, espeak_EVENT*)
{
    SynthJob* job = gCurrentJob;
    if (!job || job->cancelled.load(std::memory_order_relaxed))
        return 1;
    if (count > 0 && samples && !job->onSamples(samples, count)) {
        job->cancelled.store(true, std::memory_order_relaxed);
        return 1;
    }
    return 0;
}

// espeak-ng cannot be initialised again after a failed start, so a folder is looked at before
// the library is pointed at it.
bool holdsSpeechData(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QDir dir(path);
    return QFileInfo(dir.filePath(QStringLiteral("phontab"))).isFile()
        || QFileInfo(dir.filePath(QStringLiteral("espeak-ng-data/phontab"))).isFile();
}

} // namespace

struct SynthWorker::State {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<SynthJob>> jobs;
    std::deque<std::function<void()>> tasks;
    bool quit = false;
    std::thread thread;

    // Worker thread only.
    enum class Library { Untouched, Ready, Broken } library = Library::Untouched;
    const EspeakApi* api = nullptr; // once Ready
    QStringList voices;
    int rate = 0;
    QByteArray voiceSet; // the voice the library holds now; loading one reads its dictionary

    bool ready(const QString& path)
    {
        if (library == Library::Ready)
            return true;
        if (library == Library::Broken || !holdsSpeechData(path))
            return false;
        const EspeakApi* e = espeakApi();
        if (!e) {
            library = Library::Broken;
            return false;
        }
        const QByteArray native = QFile::encodeName(path);
        e->initializePath(path.isEmpty() ? nullptr : native.constData());
        if (e->initialize(nullptr) != ENS_OK || e->initializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
            library = Library::Broken;
            return false;
        }
        e->setSynthCallback(receiveSamples);
        rate = e->getSampleRate();
        for (const espeak_VOICE** v = e->listVoices(nullptr); v && *v; ++v)
            if ((*v)->name)
                voices << QString::fromUtf8((*v)->name);
        api = e;
        library = Library::Ready;
        return true;
    }

    // A data path other than the one the library started with still gets the started one:
    // the library has one state per process. Only a path without data is refused.
    bool readyFor(const QString& path) { return holdsSpeechData(path) && ready(path); }

    bool useVoice(const QByteArray& voice)
    {
        if (voice == voiceSet && !voice.isEmpty())
            return true;
        voiceSet.clear();
        if (api->setVoiceByName(voice.constData()) != ENS_OK)
            return false;
        voiceSet = voice;
        return true;
    }

    void speakPiece(const std::shared_ptr<SynthJob>& job)
    {
        const QByteArray& text = job->segments[job->next];
        bool ok = readyFor(job->dataPath) && useVoice(job->voice)
            && api->setParameter(espeakRATE, job->wordsPerMinute, 0) == ENS_OK;
        if (ok) {
            gCurrentJob = job.get();
            // The text is plain: no SSML, no phoneme input, whatever it holds.
            const espeak_ng_STATUS st = api->synthesize(text.constData(), std::size_t(text.size()) + 1, 0,
                POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            gCurrentJob = nullptr;
            ok = st == ENS_OK || st == ENS_SPEECH_STOPPED;
        }
        ++job->next;
        const bool cancelled = job->cancelled.load();
        if (!ok || cancelled || job->next >= job->segments.size())
            finish(job, ok && !cancelled);
    }

    void finish(const std::shared_ptr<SynthJob>& job, bool ok)
    {
        {
            std::lock_guard lock(m);
            std::erase(jobs, job);
        }
        if (job->onDone)
            job->onDone(ok);
    }

    void run()
    {
        for (;;) {
            std::function<void()> task;
            std::shared_ptr<SynthJob> job;
            std::vector<std::shared_ptr<SynthJob>> dropped;
            {
                std::unique_lock lock(m);
                if (quit)
                    break;
                if (!tasks.empty()) {
                    task = std::move(tasks.front());
                    tasks.pop_front();
                } else {
                    // Take the jobs in turn: the chosen one goes to the back.
                    for (auto it = jobs.begin(); it != jobs.end();) {
                        if ((*it)->cancelled.load() || (*it)->segments.empty()) {
                            dropped.push_back(*it);
                            it = jobs.erase(it);
                        } else if (!job && (!(*it)->wantsMore || (*it)->wantsMore())) {
                            job = *it;
                            it = jobs.erase(it);
                        } else {
                            ++it;
                        }
                    }
                    if (job)
                        jobs.push_back(job);
                    if (!job && dropped.empty())
                        // A player with no room is polled: it drains without telling us.
                        cv.wait_for(lock, std::chrono::milliseconds(jobs.empty() ? 1000 : 10));
                }
            }
            for (auto& d : dropped)
                if (d->onDone)
                    d->onDone(!d->cancelled.load());
            if (task)
                task();
            if (job)
                speakPiece(job);
        }
        for (auto& j : jobs)
            if (j->onDone)
                j->onDone(false);
        jobs.clear();
        if (library == Library::Ready)
            api->terminate();
    }

    template <class T> T ask(std::function<T()> fn)
    {
        auto p = std::make_shared<std::promise<T>>();
        std::future<T> f = p->get_future();
        {
            std::lock_guard lock(m);
            tasks.push_back([p, fn = std::move(fn)] { p->set_value(fn()); });
        }
        cv.notify_all();
        return f.get();
    }
};

SynthWorker::SynthWorker() : s_(std::make_unique<State>())
{
    s_->thread = std::thread([s = s_.get()] { s->run(); });
}

SynthWorker::~SynthWorker()
{
    {
        std::lock_guard lock(s_->m);
        s_->quit = true;
    }
    s_->cv.notify_all();
    if (s_->thread.joinable())
        s_->thread.join();
}

SynthWorker& SynthWorker::instance()
{
    static SynthWorker worker;
    return worker;
}

QStringList SynthWorker::voices(const QString& dataPath)
{
    State* s = s_.get();
    return s->ask<QStringList>([s, dataPath] { return s->readyFor(dataPath) ? s->voices : QStringList(); });
}

int SynthWorker::sampleRate(const QString& dataPath)
{
    State* s = s_.get();
    return s->ask<int>([s, dataPath] { return s->readyFor(dataPath) ? s->rate : 0; });
}

void SynthWorker::submit(std::shared_ptr<SynthJob> job)
{
    {
        std::lock_guard lock(s_->m);
        s_->jobs.push_back(std::move(job));
    }
    s_->cv.notify_all();
}

void SynthWorker::wake()
{
    s_->cv.notify_all();
}

} // namespace yz::speech
