#pragma once
// The one synthesis worker of the process. espeak-ng keeps one global, non-re-entrant state, so
// every call into it runs on this thread. Engines hand it jobs; it speaks one piece of one job
// at a time, taking the jobs in turn, and sets the job's own voice and speed before each piece,
// so two engines never see each other's settings. Internal to the speech library.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace yz::speech {

struct SynthJob {
    QString dataPath; // "" = the library's own data
    QByteArray voice; // a name of the data's voice list
    int wordsPerMinute = 175;
    std::vector<QByteArray> segments; // UTF-8 pieces of plain text
    std::size_t next = 0; // worker thread only
    std::atomic<bool> cancelled{false};
    // Worker thread. Samples of the job in order; false cancels the job.
    std::function<bool(const short* samples, int count)> onSamples;
    // Worker thread. Whether the next piece may be spoken now (the player is not too far behind).
    std::function<bool()> wantsMore;
    // Worker thread, once: true when every piece was spoken; false when synthesis failed or the
    // job was cancelled.
    std::function<void(bool ok)> onDone;
};

class SynthWorker {
public:
    static SynthWorker& instance();

    // The voices of the data at dataPath in the library's order; empty when the folder holds
    // no speech data. Blocks until the worker answers.
    QStringList voices(const QString& dataPath);
    // Samples per second of the synthesised speech (fixed by the data; 0 without data).
    int sampleRate(const QString& dataPath);
    void submit(std::shared_ptr<SynthJob> job);
    // A job's player has room again.
    void wake();

    ~SynthWorker();
    SynthWorker(const SynthWorker&) = delete;
    SynthWorker& operator=(const SynthWorker&) = delete;

private:
    SynthWorker();
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace yz::speech
