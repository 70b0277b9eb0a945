// The speech reader, its help and its installer windows driven through the real windows, with
// the engines playing into fake players.
#include "speech_fixture.h"

#include "gui/testdriver/captions.h"
#include "gui/testdriver/placement.h"
#include "speech/wavfile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace speechtest;
using yz::notebook::gHelpSpeechEngine;
using yz::notebook::gSpeechEngine;

const QString kDocument = QStringLiteral("春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。");
const QString kSpeech = QStringLiteral("SpeechWindow");
const QString kHelp = QStringLiteral("SpeechHelpWindow");
const QString kInstall = QStringLiteral("SpeechInstallWindow");

QString clipboardText()
{
    return QApplication::clipboard()->text();
}

TEST(SpeechWindow, ReadPauseStopAndCloseWhileSpeaking)
{
    SpeechRun r;
    r.h.onWindow(kSpeech, [&r](Win& w) {
        EXPECT_EQ(w->caption(), QStringLiteral("语音朗读"));
        EXPECT_EQ(w.window().unit(QStringLiteral("按钮1")).caption(), QStringLiteral("开  始"));
        const QStringList voices = w.window().unit(QStringLiteral("列表框1")).items();
        ASSERT_FALSE(voices.isEmpty());
        EXPECT_EQ(voices.first(), kMandarin);
        EXPECT_EQ(w.window().unit(QStringLiteral("列表框1")).selection(), 0);
        EXPECT_EQ(w.window().unit(QStringLiteral("滑块条1")).value(), 6);
        EXPECT_TRUE(clipboardText().isEmpty()) << "opening empties the clipboard";

        w.unit(QStringLiteral("按钮1")).click();
        EXPECT_TRUE(gSpeechEngine->speaking());
        EXPECT_EQ(gSpeechEngine->rate(), -4);
        EXPECT_EQ(gSpeechEngine->voice(), kMandarin);
        EXPECT_EQ(clipboardText(), kDocument) << "the document's text stays on the clipboard";
        ASSERT_TRUE(waitUntil([&r] { return !r.records->empty() && !r.records->back()->played.isEmpty(); }));
        const auto player = r.records->back();

        // Pause and continue go by the button's caption.
        Unit& pause = w.window().unit(QStringLiteral("按钮2"));
        w.unit(QStringLiteral("按钮2")).click();
        EXPECT_EQ(pause.caption(), QStringLiteral("继续"));
        EXPECT_TRUE(player->suspended);
        w.unit(QStringLiteral("按钮2")).click();
        EXPECT_EQ(pause.caption(), QStringLiteral("暂停"));
        EXPECT_FALSE(player->suspended);

        // A stop after a pause leaves the caption at 继续.
        w.unit(QStringLiteral("按钮2")).click();
        w.unit(QStringLiteral("按钮4")).click();
        EXPECT_EQ(pause.caption(), QStringLiteral("继续"));
        EXPECT_FALSE(gSpeechEngine->speaking());

        // Another rate and voice; then the close box while the reading runs.
        w.unit(QStringLiteral("按钮2")).click();
        w.unit(QStringLiteral("滑块条1")).slide(20);
        w.unit(QStringLiteral("列表框1")).select(1);
        w.unit(QStringLiteral("按钮1")).click();
        EXPECT_EQ(gSpeechEngine->rate(), 10);
        EXPECT_EQ(gSpeechEngine->voice(), w.window().unit(QStringLiteral("列表框1")).itemText(1));
        EXPECT_TRUE(gSpeechEngine->speaking());
        w.close();
        EXPECT_FALSE(gSpeechEngine->speaking());
        EXPECT_FALSE(gSpeechEngine->initialised());
        EXPECT_FALSE(r.records->back()->running);
    });
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(kDocument);
        EXPECT_TRUE(main.menu(QStringLiteral("工具/语音朗读")));
    }),
        0);
}

TEST(SpeechWindow, OutputRoleWritesTheWavFile)
{
    SpeechRun r;
    const QString target = r.h.tempDir() + QStringLiteral("/日记.wav");
    r.h.onWindow(kSpeech, [](Win& w) {
        EXPECT_EQ(w.window().unit(QStringLiteral("按钮1")).caption(), QStringLiteral("播放预览"));
        w.unit(QStringLiteral("按钮6")).click(); // cancelled: nothing
        w.unit(QStringLiteral("按钮6")).click(); // written
        w.unit(QStringLiteral("按钮6")).click(); // a folder that is not there
        w.unit(QStringLiteral("按钮6")).click(); // a name typed without its extension
        w.unit(QStringLiteral("按钮3")).click();
    });
    FileExpect dialog;
    dialog.kind = DialogKind::Save;
    dialog.filter = QStringLiteral("WAV文件|*.wav");
    dialog.folder = r.folder.path() + QStringLiteral("/语音输出");
    dialog.fileName = QStringLiteral("日记");
    dialog.suffix = QStringLiteral("wav"); // the platform's dialog adds it to a name typed without one
    r.h.fileDialogCancel(dialog);
    r.h.fileDialog(dialog, target);
    r.h.answer(msg(QStringLiteral("输出成功！"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("输出语音")),
        Answer::Ok);
    r.h.fileDialog(dialog, r.h.tempDir() + QStringLiteral("/missing/x.wav"));
    r.h.answer(msg(QStringLiteral("没有输出"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("输出语音")),
        Answer::Ok);
    r.h.fileDialog(dialog, r.h.tempDir() + QStringLiteral("/test1"));
    r.h.answer(msg(QStringLiteral("输出成功！"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("输出语音")),
        Answer::Ok);
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(kDocument);
        yz::notebook::gCurrentDocumentName = QStringLiteral("日记");
        EXPECT_TRUE(main.menu(QStringLiteral("工具/输出语音")));
        EXPECT_TRUE(yz::notebook::gOpenModeFlag.isEmpty());
    }),
        0);
    // The name typed without an extension gets the dialog's, as exports and play lists get theirs.
    for (const QString& written : {target, r.h.tempDir() + QStringLiteral("/test1.wav")}) {
        SCOPED_TRACE(written.toStdString());
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const auto info = yz::speech::readWavInfo(bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->dataOffset + info->dataBytes, bytes.size());
        EXPECT_GT(info->seconds(), 2.0);
    }
    EXPECT_FALSE(QFileInfo::exists(r.h.tempDir() + QStringLiteral("/test1")));
    EXPECT_FALSE(QFileInfo::exists(r.h.tempDir() + QStringLiteral("/missing")));
}

TEST(SpeechWindow, AnEmptyDocumentIsRefusedByBothButtons)
{
    const struct {
        const char* button;
        const char* text;
    } cases[] = {{"按钮1", "没有任何数据，朗读什么呢？"}, {"按钮6", "没有任何数据，输出什么呢？"}};
    for (const auto& c : cases) {
        SpeechRun r;
        r.h.onWindow(kSpeech, [&c](Win& w) {
            w.unit(QString::fromUtf8(c.button)).click();
            EXPECT_FALSE(gSpeechEngine->speaking());
            w.unit(QStringLiteral("按钮3")).click();
        });
        r.h.answer(
            msg(QString::fromUtf8(c.text), Buttons::Ok, Icon::Stop).withTitle(QStringLiteral("输出语音")), Answer::Ok);
        EXPECT_EQ(r.run([](Harness&, Win& main) {
            SpeechRun::setDocument(QString());
            main.clickToolbar(QStringLiteral("工具条1"), 8); // 朗读
        }),
            0)
            << c.button;
        EXPECT_TRUE(r.records->empty()) << c.button;
    }
}

TEST(SpeechWindow, WithoutVoicesNoLeavesAnEmptyListAndTheReadingFails)
{
    SpeechRun r;
    r.setting(QStringLiteral("speech"), QStringLiteral("dataPath"), r.h.tempDir()); // no speech data there
    r.h.answer(msg(kNoVoiceQuestion, Buttons::YesNo, Icon::Warning).withTitle(QStringLiteral("提示！")), Answer::No);
    r.h.onWindow(kSpeech, [](Win& w) {
        EXPECT_EQ(w.window().unit(QStringLiteral("列表框1")).count(), 0);
        EXPECT_EQ(w.window().unit(QStringLiteral("滑块条1")).value(), 0) << "the slider is not set";
        w.unit(QStringLiteral("按钮1")).click();
        w.unit(QStringLiteral("按钮3")).click();
    });
    r.h.answer(msg(QStringLiteral("失败！请重新安装语音库"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    r.h.answer(
        msg(QStringLiteral("失败，请确认语音库的选择是否正确！！！"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(kDocument);
        main.menu(QStringLiteral("工具/语音朗读"));
    }),
        0);
    EXPECT_TRUE(r.records->empty());
}

TEST(SpeechWindow, WithoutVoicesYesOpensTheInstallerFirst)
{
    SpeechRun r;
    r.setting(QStringLiteral("speech"), QStringLiteral("dataPath"), r.h.tempDir());
    r.h.answer(msg(kNoVoiceQuestion, Buttons::YesNo, Icon::Warning).withTitle(QStringLiteral("提示！")), Answer::Yes);
    r.h.onWindow(kInstall, [](Win& w) { w.unit(QStringLiteral("按钮3")).click(); });
    r.h.onWindow(kSpeech, [](Win& w) {
        EXPECT_EQ(w.window().unit(QStringLiteral("列表框1")).count(), 0) << "not filled again";
        EXPECT_EQ(w.window().unit(QStringLiteral("滑块条1")).value(), 6);
        w.close();
    });
    EXPECT_EQ(r.run([](Harness&, Win& main) { main.menu(QStringLiteral("工具/语音朗读")); }), 0);
}

TEST(SpeechWindow, HelpSpeaksOverTheReadingAndNestsTheInstaller)
{
    SpeechRun r;
    r.h.onWindow(kSpeech, [&r](Win& w) {
        w.unit(QStringLiteral("按钮1")).click();
        ASSERT_TRUE(gSpeechEngine->speaking());
        w.unit(QStringLiteral("按钮5")).click();
        // Back from the help: the reading was never disturbed.
        EXPECT_TRUE(gSpeechEngine->speaking() || !r.records->front()->played.isEmpty());
        EXPECT_FALSE(gHelpSpeechEngine->initialised());
        w.unit(QStringLiteral("按钮3")).click();
    });
    r.h.onWindow(kHelp, [&r](Win& w) {
        EXPECT_EQ(w->caption(), QStringLiteral("语音播放操作帮助"));
        EXPECT_EQ(w.window().unit(QStringLiteral("按钮1")).caption(), QStringLiteral("关     闭"));
        EXPECT_TRUE(w.window().unit(QStringLiteral("编辑框1")).text().startsWith(QStringLiteral("\n    更人性化")));
        EXPECT_TRUE(gHelpSpeechEngine->speaking());
        EXPECT_EQ(gHelpSpeechEngine->rate(), -4);
        EXPECT_EQ(gHelpSpeechEngine->voice(), kMandarin);
        ASSERT_EQ(r.records->size(), 2u) << "each engine has its own player";
        ASSERT_TRUE(
            waitUntil([&r] { return !r.records->at(0)->played.isEmpty() && !r.records->at(1)->played.isEmpty(); }));
        w.unit(QStringLiteral("超级按钮1")).click();
        w.unit(QStringLiteral("按钮1")).click();
    });
    r.h.onWindow(kInstall, [&r](Win& w) {
        EXPECT_EQ(openModalWindows(), (QStringList{kSpeech, kHelp, kInstall}));
        w.unit(QStringLiteral("按钮1")).click();
        w.unit(QStringLiteral("按钮2")).click();
        ASSERT_EQ(r.h.processes().started.size(), 2u);
        EXPECT_EQ(r.h.processes().started[0].program, r.folder.path() + QStringLiteral("/vodsys/vode/setup.exe"));
        EXPECT_EQ(r.h.processes().started[1].program, r.folder.path() + QStringLiteral("/vodsys/vodc/setup.exe"));
        EXPECT_TRUE(r.h.processes().started[0].args.isEmpty());
        w.unit(QStringLiteral("按钮3")).click();
    });
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(QStringLiteral("一二三四五六七八九十。").repeated(20));
        main.menu(QStringLiteral("工具/语音朗读"));
    }),
        0);
}

// The link to the installers sits where it hides none of the help text, whole and clickable.
TEST(SpeechHelpWindow, TheInstallLinkHidesNoText)
{
    SpeechRun r;
    r.h.onWindow(kSpeech, [](Win& w) {
        w.unit(QStringLiteral("按钮5")).click();
        w.unit(QStringLiteral("按钮3")).click();
    });
    r.h.onWindow(kHelp, [](Win& w) {
        const QString link = QStringLiteral("超级按钮1");
        const QStringList covering = unitsCovering(w.window(), link);
        EXPECT_TRUE(covering.isEmpty()) << covering.join(QLatin1Char(' ')).toStdString();
        const QStringList outside = unitsOutsideClient(w.window());
        EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
        const auto misfit = captionMisfit(w.window(), w.window().unit(link));
        EXPECT_FALSE(misfit.has_value()) << (misfit ? misfit->describe().toStdString() : std::string());
        w.unit(link).click();
        w.unit(QStringLiteral("按钮1")).click();
    });
    r.h.onWindow(kInstall, [](Win& w) { w.unit(QStringLiteral("按钮3")).click(); });
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(QStringLiteral("一。"));
        main.menu(QStringLiteral("工具/语音朗读"));
    }),
        0);
}

TEST(SpeechInstallWindow, InstallersThatDoNotStartAreTold)
{
    const struct {
        const char* button;
        const char* text;
    } cases[] = {
        {"按钮1",
            "未找到安装文件，本版本是青禾软件商城网张下载版，请在网上搜索微软语音支持库下载安装，"
            "您也可以联系QQ 000000000 留言以获得帮助"},
        {"按钮2",
            "未找到安装文件，本版本是青禾软件商城网张下载版，请在网上搜索微软语音支持库中文补丁下载安装，"
            "您也可以联系QQ 000000000 留言以获得帮助"},
    };
    for (const auto& c : cases) {
        SpeechRun r;
        r.h.processes().succeed = false;
        r.h.onWindow(kInstall, [&c](Win& w) {
            EXPECT_EQ(w->caption(), QStringLiteral("安装语音朗读支持库"));
            EXPECT_EQ(w.window().unit(QStringLiteral("按钮2")).caption(), QStringLiteral("中 文 支 持 补 丁"));
            w.unit(QString::fromUtf8(c.button)).click();
            EXPECT_TRUE(w) << "the window stays open";
            w.unit(QStringLiteral("按钮3")).click();
        });
        r.h.answer(
            msg(QString::fromUtf8(c.text), Buttons::Ok, Icon::Stop).withTitle(QStringLiteral("错误")), Answer::Ok);
        EXPECT_EQ(r.run([](Harness&, Win& main) { main.menu(QStringLiteral("工具/安装语音支持库")); }), 0) << c.button;
    }
}

TEST(SpeechWindow, AHugeDocumentIsReadAndStopped)
{
    SpeechRun r;
    const QString huge =
        QStringLiteral("春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。\n").repeated(5 * 1024 * 1024 / 75);
    r.h.onWindow(kSpeech, [&r, &huge](Win& w) {
        w.unit(QStringLiteral("按钮1")).click();
        EXPECT_TRUE(gSpeechEngine->speaking());
        ASSERT_TRUE(waitUntil([&r] { return !r.records->empty() && !r.records->back()->played.isEmpty(); }));
        EXPECT_EQ(clipboardText().size(), huge.size());
        w.unit(QStringLiteral("按钮4")).click();
        EXPECT_FALSE(gSpeechEngine->speaking());
        w.unit(QStringLiteral("按钮3")).click();
    });
    EXPECT_EQ(r.run([&huge](Harness&, Win& main) {
        SpeechRun::setDocument(huge);
        main.menu(QStringLiteral("工具/语音朗读"));
    }),
        0);
}

TEST(SpeechWindow, TheProgramEndsWhileBothEnginesSpeak)
{
    SpeechRun r;
    r.h.onWindow(kSpeech, [](Win& w) {
        w.unit(QStringLiteral("按钮1")).click();
        w.unit(QStringLiteral("按钮5")).click();
    });
    r.h.onWindow(kHelp, [](Win&) {
        ASSERT_TRUE(gSpeechEngine->speaking());
        ASSERT_TRUE(gHelpSpeechEngine->speaking());
        exitProgram(0);
    });
    EXPECT_EQ(r.run([](Harness&, Win& main) {
        SpeechRun::setDocument(QStringLiteral("很长的文章。").repeated(500));
        main.menu(QStringLiteral("工具/语音朗读"));
    }),
        0);
    EXPECT_EQ(gSpeechEngine, nullptr);
    EXPECT_EQ(gHelpSpeechEngine, nullptr);
    for (const auto& p : *r.records)
        EXPECT_FALSE(p->running);
}

} // namespace
