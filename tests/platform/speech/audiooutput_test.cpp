// Speech's real audio output, which the multimedia module makes and the first reading aloud
// loads: without the module a reading fails as on a machine without a sound device, and WAV
// files are still written.
#include "speech_test_util.h"

#include "media/multimedialoader.h"
#include "speech/audiooutput.h"
#include "speech/wavfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace yz::speech;
using namespace speechtest;

// Whether a library of that file name is mapped into this process.
bool mapped(const char* fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fileName);
}

class RealOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        setAudioOutputFactory({});
    }
    void TearDown() override { yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR)); }
};

TEST_F(RealOutput, WithoutTheModuleReadingAloudFailsAsWithoutADevice)
{
    QTemporaryDir empty, out;
    yz::media::setMultimediaModuleFolder(empty.path());
    if (yz::media::loadMultimediaModule())
        GTEST_SKIP() << "the module was loaded before in this process";
    SpeechEngine e(standardConfig());
    ASSERT_TRUE(e.init());
    EXPECT_FALSE(e.speak(0, QStringLiteral("你好")));
    EXPECT_FALSE(e.speaking());
    e.pause();
    e.resume();
    EXPECT_TRUE(e.stop());
    const QString wav = out.filePath(QStringLiteral("hello.wav"));
    EXPECT_TRUE(e.speakToWaveFile(0, QStringLiteral("你好"), wav));
    EXPECT_GT(QFileInfo(wav).size(), kWavHeaderBytes);
}

// The module comes with the first reading aloud, not with the engine. Whether the reading then
// starts depends on the machine's sound device; either way it ends cleanly.
TEST_F(RealOutput, TheFirstReadingAloudLoadsTheModule)
{
    if (mapped(yz::media::kMultimediaModuleFile))
        GTEST_SKIP() << "the module was loaded before in this process";
    yz::media::setMultimediaModuleFolder(QStringLiteral(YZ_MULTIMEDIA_MODULE_DIR));
    SpeechEngine e(standardConfig());
    ASSERT_TRUE(e.init());
    for (const char* library : {yz::media::kMultimediaModuleFile, "libQt6Multimedia"})
        EXPECT_FALSE(mapped(library)) << library;
    const bool started = e.speak(0, QStringLiteral("你好"));
    for (const char* library : {yz::media::kMultimediaModuleFile, "libQt6Multimedia"})
        EXPECT_TRUE(mapped(library)) << library;
    if (started) {
        EXPECT_TRUE(waitUntil([&] { return !e.speaking(); }));
    }
    EXPECT_TRUE(e.stop());
}

} // namespace
