// The engine on the real speech data: WAV files written for real, voices, rates, two engines
// at once, and reading aloud into a fake player.
#include "speech_test_util.h"

#include "speech/audiooutput.h"
#include "speech/wavfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace yz::speech;
using namespace speechtest;

// The voices vary their sound a little at random, so two readings of one text differ by a few
// samples in length.
constexpr double kLengthSlack = 0.02;

// Each test gets fake players, which record what would have been played, and a fresh temporary
// folder. TearDown clears the factory so the fakes do not reach later tests.
class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        // The shared list gains one record for each player an engine opens, in the order opened;
        // later tests index it by that order.
        records = useFakeAudioOutputs();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { setAudioOutputFactory({}); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // The WAV made of text with the voice and rate; its header fields.
    std::optional<WavInfo> wav(const QString& voice, int rate, const QString& text, const QString& name)
    {
        // A fresh engine for each call keeps one call's voice and rate out of the next. The helper
        // returns nullopt when writing fails.
        SpeechEngine e(standardConfig());
        e.init();
        EXPECT_TRUE(e.selectVoice(voice));
        e.setRate(rate);
        if (!e.speakToWaveFile(0, text, path(name)))
            return std::nullopt;
        const QByteArray bytes = fileBytes(path(name));
        auto info = readWavInfo(bytes);
        if (info) {
            // The data chunk must end exactly at the end of the file: nothing truncated and
            // nothing trailing.
            EXPECT_EQ(info->dataOffset + info->dataBytes, bytes.size()) << name.toStdString();
        }
        return info;
    }

    std::shared_ptr<FakeAudioRecords> records;
    QTemporaryDir dir;
};

TEST_F(Engine, VoicesOfferMandarinFirstAndRefuseUnknownNames)
{
    SpeechEngine e(standardConfig());
    // Voices come from the data, which is loaded only by init.
    EXPECT_TRUE(e.listVoices().isEmpty()) << "not initialised yet";
    ASSERT_TRUE(e.init());
    EXPECT_EQ(e.listVoices(), (QStringList{kMandarin, kBritish, kAmerican}));
    EXPECT_EQ(e.voice(), kMandarin);
    const struct {
        QString name;
        bool ok;
    } cases[] = {{kBritish, true}, {QString(), false}, {QStringLiteral("Klingon"), false},
        {QStringLiteral("english (great britain)"), false}, {kMandarin, true}};
    // Tracks the last accepted name, because a refused name must leave the current voice
    // unchanged.
    QString expected = kMandarin;
    for (const auto& c : cases) {
        EXPECT_EQ(e.selectVoice(c.name), c.ok) << c.name.toStdString();
        if (c.ok)
            expected = c.name;
        EXPECT_EQ(e.voice(), expected) << "a refused name leaves the voice as it was";
    }
    // A name in the order that the data does not have is left out.
    SpeechEngine odd({QString(), {QStringLiteral("No Such Voice"), kBritish}});
    odd.init();
    EXPECT_EQ(odd.listVoices(), QStringList{kBritish});
}

TEST_F(Engine, WavFilesOfBothLanguagesAreWholePcm)
{
    const struct {
        QString voice;
        QString text;
    } cases[] = {{kMandarin, QStringLiteral("今天天气很好，我们去公园散步吧。")},
        {kBritish, QStringLiteral("The weather is fine today, let us walk in the park.")}};
    for (const auto& c : cases) {
        const auto info = wav(c.voice, 0, c.text, QStringLiteral("out.wav"));
        ASSERT_TRUE(info) << c.voice.toStdString();
        // Format 1 is PCM; 16-bit mono at 22050 Hz gives 22050 * 2 = 44100 bytes a second.
        EXPECT_EQ(info->format, 1);
        EXPECT_EQ(info->channels, 1);
        EXPECT_EQ(info->bitsPerSample, 16);
        EXPECT_EQ(info->sampleRate, 22050u);
        EXPECT_EQ(info->byteRate, 44100u);
        // For a 44-byte header the RIFF size is the file less 8 bytes: 4 for "WAVE", 24 for the
        // fmt chunk and 8 for the data chunk header, so 36 plus the data.
        EXPECT_EQ(info->riffBytes, info->dataBytes + 36);
        EXPECT_GT(info->seconds(), 1.0) << c.voice.toStdString();
        EXPECT_LT(info->seconds(), 15.0) << c.voice.toStdString();
    }
}

TEST_F(Engine, DurationFallsAsTheRateRises)
{
    const QString text = chineseText(60);
    // Starting far above any real length makes the first rate pass, and each later rate must then
    // be strictly shorter.
    double last = 1e9;
    for (int rate : {-10, -4, 0, 5, 10}) {
        // rate + 10 maps rates -10..10 to names r0..r20.
        const auto info = wav(kMandarin, rate, text, QStringLiteral("r%1.wav").arg(rate + 10));
        ASSERT_TRUE(info) << rate;
        EXPECT_LT(info->seconds(), last) << rate;
        last = info->seconds();
    }
}

TEST_F(Engine, MarkupInTheTextIsSpokenAsText)
{
    // As markup, the break would add ten seconds of silence and the tags would be dropped.
    const QString tags = QStringLiteral("<speak><break time=\"10s\"/><prosody rate=\"x-slow\">好</prosody></speak>");
    const auto plain = wav(kBritish, 0, tags, QStringLiteral("tags.wav"));
    ASSERT_TRUE(plain);
    const auto letters = wav(kBritish, 0, QStringLiteral("好"), QStringLiteral("one.wav"));
    ASSERT_TRUE(letters);
    EXPECT_GT(plain->seconds(), letters->seconds() + 1.0) << "the tags' words are read";
    // Under ten seconds shows the 10 s break was not obeyed, and longer than one character shows
    // the tag text was spoken.
    EXPECT_LT(plain->seconds(), 10.0) << "no break was obeyed";
}

TEST_F(Engine, AFailedWavLeavesNothingNewBehind)
{
    // An ordinary file named afile makes afile/out.wav a path whose parent is a file.
    QFile blocker(path(QStringLiteral("afile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile existing(path(QStringLiteral("keep.wav")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old bytes");
    existing.close();

    SpeechEngine e(standardConfig());
    e.init();
    // The listing taken before the failures must match the one at the end, so no partial or
    // temporary file is left behind.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const struct {
        const char* what;
        QString target;
    } cases[] = {
        {"folder missing", path(QStringLiteral("nofolder/out.wav"))},
        {"parent is a file", path(QStringLiteral("afile/out.wav"))},
        {"target is a folder", dir.path()},
        {"empty path", QString()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(e.speakToWaveFile(0, QStringLiteral("你好"), c.target)) << c.what;

    // Without speech data the existing file stays as it was.
    QTemporaryDir empty;
    // A data folder that is empty makes init fail.
    SpeechEngine none({empty.path(), {kMandarin}});
    EXPECT_FALSE(none.init());
    EXPECT_FALSE(none.speakToWaveFile(0, QStringLiteral("你好"), path(QStringLiteral("keep.wav"))));
    EXPECT_EQ(fileBytes(path(QStringLiteral("keep.wav"))), QByteArray("old bytes"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(Engine, WithoutSpeechDataEveryCallIsACleanFailure)
{
    QTemporaryDir empty;
    SpeechEngine e({empty.path(), {kMandarin, kBritish}});
    EXPECT_FALSE(e.init());
    EXPECT_TRUE(e.listVoices().isEmpty());
    EXPECT_FALSE(e.selectVoice(kMandarin));
    EXPECT_FALSE(e.speak(0, QStringLiteral("你好")));
    // stop reports success even with nothing running, and pause and resume must simply do nothing.
    EXPECT_TRUE(e.stop());
    e.pause();
    e.resume();
    EXPECT_TRUE(records->empty()) << "no player was opened";
}

TEST_F(Engine, ReadingAloudPlaysAsLongAsTheWavFile)
{
    const QString text = QStringLiteral("你好，世界。");
    const auto info = wav(kMandarin, -4, text, QStringLiteral("ref.wav"));
    ASSERT_TRUE(info);
    // Dropping the header leaves the raw PCM, which the played bytes must match in length within 2
    // %.
    const QByteArray reference = fileBytes(path(QStringLiteral("ref.wav"))).mid(kWavHeaderBytes);

    SpeechEngine e(standardConfig());
    e.init();
    e.setRate(-4);
    ASSERT_TRUE(e.speak(0, text));
    EXPECT_TRUE(e.speaking());
    ASSERT_TRUE(waitUntil([&] { return !e.speaking(); }));
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->at(0)->sampleRate, 22050);
    EXPECT_NEAR(double(records->at(0)->played.size()), double(reference.size()), kLengthSlack * reference.size());
}

TEST_F(Engine, PauseHoldsThroughStopAndNewReadingsUntilResume)
{
    SpeechEngine e(standardConfig());
    e.init();
    ASSERT_TRUE(e.speak(0, chineseText(400)));
    // Waits for the first played bytes so that the pause falls in the middle of the reading.
    ASSERT_TRUE(waitUntil([&] { return !records->empty() && !records->at(0)->played.isEmpty(); }));
    // The checks after stop still read this first record, so the second reading is expected to use
    // the same player.
    const auto& out = *records->at(0);
    e.pause();
    EXPECT_TRUE(out.suspended);
    const qsizetype held = out.played.size();
    spin(300);
    EXPECT_EQ(out.played.size(), held) << "nothing is played while paused";
    EXPECT_TRUE(e.speaking());

    EXPECT_TRUE(e.stop());
    EXPECT_FALSE(e.speaking());
    EXPECT_FALSE(out.running);
    // stop ends the reading but not the paused state, which is why the next reading starts
    // suspended.
    EXPECT_TRUE(e.paused());
    ASSERT_TRUE(e.speak(0, QStringLiteral("再来一次。")));
    EXPECT_TRUE(out.suspended) << "a new reading waits for resume";
    const qsizetype before = out.played.size();
    spin(300);
    EXPECT_EQ(out.played.size(), before);

    e.resume();
    EXPECT_FALSE(out.suspended);
    ASSERT_TRUE(waitUntil([&] { return !e.speaking(); }));
    EXPECT_GT(out.played.size(), before);
}

TEST_F(Engine, TwoEnginesAtOnceSoundAsEachAlone)
{
    const QString longText = chineseText(300);
    const QString shortText = QStringLiteral("Help is on the way. Read this at the highest speed.");
    auto alone = [&](const QString& voice, int rate, const QString& text) {
        SpeechEngine e(standardConfig());
        e.init();
        e.selectVoice(voice);
        e.setRate(rate);
        EXPECT_TRUE(e.speak(0, text));
        EXPECT_TRUE(waitUntil([&] { return !e.speaking(); }));
        // Returns the newest player's bytes, which belong to this engine's reading.
        return records->back()->played;
    };
    const QByteArray soloA = alone(kMandarin, -4, longText);
    const QByteArray soloB = alone(kBritish, 10, shortText);

    SpeechEngine a(standardConfig()), b(standardConfig());
    a.init();
    b.init();
    a.setRate(-4);
    ASSERT_TRUE(b.selectVoice(kBritish));
    b.setRate(10);
    ASSERT_TRUE(a.speak(0, longText));
    ASSERT_TRUE(b.speak(0, shortText));
    ASSERT_TRUE(waitUntil([&] { return !b.speaking(); }));
    EXPECT_TRUE(a.speaking()) << "the short reading ends first, the long one goes on";
    b.stop();
    ASSERT_TRUE(waitUntil([&] { return !a.speaking(); }));
    // a's player was opened before b's, so after the two solo runs it is second from last and b's
    // is last.
    const QByteArray& gotA = records->at(records->size() - 2)->played;
    const QByteArray& gotB = records->back()->played;
    // Another engine's voice or speed would change a length several times over.
    EXPECT_NEAR(double(gotA.size()), double(soloA.size()), kLengthSlack * soloA.size());
    EXPECT_NEAR(double(gotB.size()), double(soloB.size()), kLengthSlack * soloB.size());
}

TEST_F(Engine, AHugeDocumentStartsAtOnceAndStops)
{
    // 5 * 1024 * 1024 / 3 = 1747626 characters at 3 bytes each in UTF-8 is about 5 MiB.
    const QString huge = chineseText(5 * 1024 * 1024 / 3); // about 5 MB in UTF-8
    SpeechEngine e(standardConfig());
    e.init();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(e.speak(0, huge));
    // speak must return within five seconds, so the whole text is not prepared before playing
    // begins.
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_TRUE(waitUntil([&] { return !records->empty() && !records->at(0)->played.isEmpty(); }));
    e.pause();
    spin(500);
    EXPECT_TRUE(e.stop());
    EXPECT_FALSE(e.speaking());
    // The worker is free again at once for another engine.
    SpeechEngine other(standardConfig());
    other.init();
    t.restart();
    EXPECT_TRUE(other.speakToWaveFile(0, QStringLiteral("好。"), path(QStringLiteral("after.wav"))));
    // A WAV written within five seconds shows the stopped reading no longer holds the shared
    // worker.
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(Engine, ReleaseIsIdempotentAndEndsEverything)
{
    SpeechEngine e(standardConfig());
    e.init();
    ASSERT_TRUE(e.speak(0, chineseText(200)));
    e.release();
    EXPECT_FALSE(e.speaking());
    EXPECT_FALSE(e.initialised());
    // A second release must be harmless; after it, every call fails until init.
    e.release();
    EXPECT_FALSE(e.speak(0, QStringLiteral("你好")));
    EXPECT_FALSE(e.speakToWaveFile(0, QStringLiteral("你好"), path(QStringLiteral("x.wav"))));
    // The failed WAV call leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.wav"))));
    // init() again: own voice and rate, whatever was set before.
    e.init();
    e.selectVoice(kBritish);
    e.setRate(7);
    // A second init resets the voice to Mandarin and the rate to 0.
    e.init();
    EXPECT_EQ(e.voice(), kMandarin);
    EXPECT_EQ(e.rate(), 0);
}

TEST_F(Engine, AnEngineGoneWhileSpeakingLeavesTheWorkerWell)
{
    {
        SpeechEngine e(standardConfig());
        e.init();
        // The engine is destroyed while still speaking; the next engine must still be able to
        // write a WAV.
        ASSERT_TRUE(e.speak(0, chineseText(2000)));
    }
    SpeechEngine next(standardConfig());
    next.init();
    EXPECT_TRUE(next.speakToWaveFile(0, QStringLiteral("好。"), path(QStringLiteral("next.wav"))));
}

} // namespace
