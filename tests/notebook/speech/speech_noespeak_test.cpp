// The speech windows when espeak-ng's functions cannot be had (the program loads the library when
// the synthesis worker first needs it): both engines fail to start as they do when the library
// finds no speech data, with the same question and messages, and nothing is played. A process of
// its own: before anything speaks, espeak-ng's file is replaced by a library that lacks them (the
// mail and weather windows' test has a file that is not there at all).
#include "speech_fixture.h"

#include "core/runtimelibrary.h"

namespace {

using namespace speechtest;
using yz::notebook::gHelpSpeechEngine;
using yz::notebook::gSpeechEngine;

TEST(WithoutEspeak, ReaderAndHelpOfferTheInstallerAndTheReadingFails)
{
    yz::replaceRuntimeLibraryForTest("libespeak-ng.so.1", "libz.so.1");
    SpeechRun r;
    const auto noVoice = msg(kNoVoiceQuestion, Buttons::YesNo, Icon::Warning).withTitle(QStringLiteral("提示！"));
    r.h.answer(noVoice, Answer::No);
    r.h.onWindow(QStringLiteral("SpeechWindow"), [](Win& w) {
        EXPECT_EQ(w.window().unit(QStringLiteral("列表框1")).count(), 0);
        w.unit(QStringLiteral("按钮1")).click();
        EXPECT_FALSE(gSpeechEngine->speaking());
        w.unit(QStringLiteral("按钮5")).click();
        w.unit(QStringLiteral("按钮3")).click();
    });
    r.h.answer(msg(QStringLiteral("失败！请重新安装语音库"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    r.h.answer(
        msg(QStringLiteral("失败，请确认语音库的选择是否正确！！！"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    r.h.answer(noVoice, Answer::No);
    r.h.onWindow(QStringLiteral("SpeechHelpWindow"), [](Win& w) {
        EXPECT_FALSE(gHelpSpeechEngine->speaking());
        EXPECT_TRUE(gHelpSpeechEngine->listVoices().isEmpty());
        w.unit(QStringLiteral("按钮1")).click();
    });
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(QStringLiteral("春眠不觉晓，处处闻啼鸟。"));
        main.menu(QStringLiteral("工具/语音朗读"));
    }),
        0);
    EXPECT_TRUE(r.records->empty());
}

} // namespace
