#pragma once
// A speech engine object: its own voice, speed, pause and stop over the process's one synthesis
// worker, so two engines can speak at once without touching each other. Reading aloud returns
// at once and plays through an audio output while the caller's window stays usable; speaking
// into a WAV file returns when the file is complete (or not there at all). Texts are always
// plain: markup and phoneme codes in them are just text. Used on the window thread.
#include <QString>
#include <QStringList>
#include <memory>

namespace yz::speech {

struct SpeechConfig {
    QString dataPath; // the speech data folder; "" = the library's own
    QStringList voiceOrder; // the voices offered, in this order, where the data has them
};

// Speaking rate -10..10 to words per minute: 80 at -10, 175 at 0, 450 at 10, strictly rising
// (steps of 9.5 below 0 and 27.5 above, rounded). Values outside are clamped.
int wordsPerMinute(int rate);

class SpeechEngine {
public:
    explicit SpeechEngine(SpeechConfig config = {});
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    // Makes the engine usable with its own voice (the first offered) and speed (0), not paused;
    // speech still running stops. False when there is no voice. May run again at any time.
    bool init();
    // Stops and frees the player; the engine is unusable until init(). Again: nothing happens.
    void release();
    bool initialised() const;

    // The offered voices; empty when no speech data is installed.
    QStringList listVoices() const;
    // False for a name that is not offered ("" included); the voice stays as it was.
    bool selectVoice(const QString& name);
    void setRate(int rate);
    QString voice() const;
    int rate() const;

    // flags: 0 = plain text (the only form there is). Stops what this engine was saying and
    // starts the reading; false when the engine is not initialised, has no voice or no sound
    // device opens.
    bool speak(int flags, const QString& text);
    // Speaks the text into a 16-bit mono PCM WAV file at path, replacing it only when the whole
    // file is written; on failure nothing new is left at path. Window events other than input
    // keep running meanwhile.
    bool speakToWaveFile(int flags, const QString& text, const QString& path);
    bool stop();
    // A pause lasts until resume(), through stop() and new readings.
    void pause();
    void resume();
    bool paused() const;
    // A reading is still being made or played.
    bool speaking() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace yz::speech
