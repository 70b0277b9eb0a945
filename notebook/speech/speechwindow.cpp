// SpeechWindow: reads the document being edited aloud with a chosen voice and speed, or speaks
// it into a WAV file. Its second role (工具 > 输出语音) only renames the start button.
#include "speechengines.h"

#include "globals.h"
#include "mainwindow.h"
#include "officehost.h"

#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "office/document.h"
#include "speech/engine.h"
#include "windows.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>

namespace yz::notebook {

namespace {

const QString kVoiceList = QStringLiteral("列表框1");
const QString kRateSlider = QStringLiteral("滑块条1");
const QString kStartButton = QStringLiteral("按钮1");
const QString kPauseButton = QStringLiteral("按钮2");
const QString kCloseButton = QStringLiteral("按钮3");
const QString kStopButton = QStringLiteral("按钮4");
const QString kHelpButton = QStringLiteral("按钮5");
const QString kOutputButton = QStringLiteral("按钮6");
const QString kWavDialog = QStringLiteral("通用对话框1");
const QString kTextBox = QStringLiteral("超级编辑框1");
const QString kEmptyBox = QStringLiteral("超级编辑框2");
const QString kEditor = QStringLiteral("办公组件1");
const QString kPauseCaption = QStringLiteral("暂停");
const QString kResumeCaption = QStringLiteral("继续");
const QString kOutputTitle = QStringLiteral("输出语音");
const QString kWavSuffix = QStringLiteral("wav");
// Slider positions are the speaking rate + 10.
constexpr int kRateOffset = 10;
constexpr int kStartPosition = 6;

gui::WindowSpec speechWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kSpeechWindow);
    s.caption = QStringLiteral("语音朗读");
    s.width = 405;
    s.centered = true; // no place of its own: the middle of the screen, off the main window's menu
    s.height = 328;
    s.fixedSize = true;
    gui::UnitSpec slider = unit(gui::unit_types::Slider, kRateSlider, QString(), 10, 227, 374, 17);
    slider.props = {{QStringLiteral("min"), 0}, {QStringLiteral("max"), 20}, {QStringLiteral("value"), 0}};
    gui::UnitSpec dialog = nonVisual(gui::unit_types::CommonDialog, kWavDialog);
    dialog.props = {{QStringLiteral("kind"), QStringLiteral("save")},
        {QStringLiteral("filter"), QStringLiteral("WAV文件|*.wav")}, {QStringLiteral("suffix"), kWavSuffix}};
    gui::UnitSpec textBox = unit(gui::unit_types::SuperEditBox, kTextBox, QString(), 40, 8, 16, 16);
    textBox.props.insert(QStringLiteral("visible"), false);
    gui::UnitSpec emptyBox = unit(gui::unit_types::SuperEditBox, kEmptyBox, QString(), 72, 5, 16, 19);
    emptyBox.props.insert(QStringLiteral("visible"), false);
    s.units = {
        unit(gui::unit_types::ListBox, kVoiceList, QString(), 12, 24, 372, 176),
        label(QStringLiteral("标签1"), QStringLiteral("语速调节"), 16, 202, 56, 24),
        slider,
        button(kStartButton, QStringLiteral("开  始"), 14, 260, 58, 24),
        button(kPauseButton, kPauseCaption, 79, 260, 50, 24),
        button(kStopButton, QStringLiteral("停止"), 136, 260, 50, 24),
        button(kCloseButton, QStringLiteral("关闭"), 193, 260, 50, 24),
        button(kOutputButton, QStringLiteral("输出语音"), 250, 260, 63, 24),
        button(kHelpButton, QStringLiteral("帮助说明"), 320, 260, 63, 24),
        dialog,
        textBox,
        emptyBox,
    };
    return s;
}

speech::SpeechEngine* engine()
{
    return gSpeechEngine;
}

// Pastes the clipboard into the hidden box. An empty clipboard of the X11 desktop pastes
// nothing, and Qt's text box must not be handed it (it fails on the missing data).
void pasteInto(gui::Window& w)
{
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m || m->formats().isEmpty())
        return;
    if (auto* rich = w.unitAs<gui::SuperEditUnit>(kTextBox))
        rich->paste();
}

// The editor's document as plain text, taken the way a user would: select all, copy, paste
// into the hidden box. The document stays selected and its text stays on the clipboard.
QString documentPlainText(gui::Window& w)
{
    office::OfficeUnit* editor = officeUnitIn(gui::window(QString::fromUtf8(kMainWindow)), kEditor);
    office::officeSelectAll(editor);
    office::officeCopy(editor);
    gui::Unit& box = w.unit(kTextBox);
    box.setText(QString());
    pasteInto(w);
    return box.text();
}

void handOverClipboard(gui::Window& w)
{
    if (auto* empty = w.unitAs<gui::SuperEditUnit>(kEmptyBox))
        empty->copy();
    pasteInto(w);
}

void initSpeechWindow(gui::Window& w)
{
    QApplication::clipboard()->clear();
    if (gOpenModeFlag == QLatin1String("1"))
        w.unit(kStartButton).setCaption(QStringLiteral("播放预览"));
    QStringList voices;
    if (speech::SpeechEngine* e = engine()) {
        e->init();
        voices = e->listVoices();
    }
    if (voices.isEmpty()) {
        // The list is not filled again after the installer window.
        if (!offerSpeechInstall() || !w.alive())
            return;
    } else {
        for (const QString& v : voices)
            w.unit(kVoiceList).addItem(v);
    }
    w.unit(kVoiceList).setSelection(0);
    w.unit(kRateSlider).setValue(kStartPosition);
    handOverClipboard(w);
}

void speakDocument(gui::Window& w)
{
    speech::SpeechEngine* e = engine();
    if (!e)
        return;
    if (!e->selectVoice(w.unit(kVoiceList).text()))
        gui::messageBox(QStringLiteral("失败！请重新安装语音库"));
    e->setRate(w.unit(kRateSlider).value() - kRateOffset);
    const QString text = documentPlainText(w);
    if (text.isEmpty()) {
        gui::messageBox(QStringLiteral("没有任何数据，朗读什么呢？"), gui::Buttons::Ok, gui::Icon::Stop, kOutputTitle);
        return;
    }
    e->stop();
    if (!e->speak(0, text))
        gui::messageBox(QStringLiteral("失败，请确认语音库的选择是否正确！！！"));
}

void togglePauseSpeech(gui::Window& w)
{
    gui::Unit& b = w.unit(kPauseButton);
    speech::SpeechEngine* e = engine();
    if (b.caption() == kPauseCaption) {
        b.setCaption(kResumeCaption);
        if (e)
            e->pause();
    } else if (b.caption() == kResumeCaption) {
        b.setCaption(kPauseCaption);
        if (e)
            e->resume();
    }
}

void stopSpeech()
{
    speech::SpeechEngine* e = engine();
    if (!e || !e->stop())
        gui::messageBox(QStringLiteral("停止失败！"), gui::Buttons::Ok, gui::Icon::Stop);
}

void exportSpeechToWav(gui::Window& w)
{
    const QString text = documentPlainText(w);
    if (text.isEmpty()) {
        gui::messageBox(QStringLiteral("没有任何数据，输出什么呢？"), gui::Buttons::Ok, gui::Icon::Stop, kOutputTitle);
        return;
    }
    auto* dialog = w.unitAs<gui::CommonDialogUnit>(kWavDialog);
    if (!dialog)
        return;
    dialog->props.folder = runPath(QStringLiteral("\\语音输出\\"));
    dialog->props.fileName = gCurrentDocumentName;
    if (!dialog->show())
        return;
    // A name typed without an extension gets the filter's, as exports and play lists get
    // theirs: written without one, no dialog filtered on WAV files would list it.
    QString path = dialog->fileName();
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += path.endsWith(QLatin1Char('.')) ? kWavSuffix : QLatin1Char('.') + kWavSuffix;
    speech::SpeechEngine* e = engine();
    const bool ok = e && e->speakToWaveFile(0, text, path);
    gui::messageBox(ok ? QStringLiteral("输出成功！") : QStringLiteral("没有输出"), gui::Buttons::Ok,
        gui::Icon::Information, kOutputTitle);
}

// The close button and the close box both come here, through the window's last event.
void closeSpeechWindow(gui::Window& w)
{
    if (speech::SpeechEngine* e = engine()) {
        e->stop();
        e->release();
    }
    handOverClipboard(w);
}

void bindSpeechWindow(gui::Window& w)
{
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initSpeechWindow(w); }));
    w.on(gui::Event::WillBeDestroyed, gui::SimpleHandler([&w] { closeSpeechWindow(w); }));
    w.on(kStartButton, gui::Event::Clicked, gui::SimpleHandler([&w] { speakDocument(w); }));
    w.on(kPauseButton, gui::Event::Clicked, gui::SimpleHandler([&w] { togglePauseSpeech(w); }));
    w.on(kStopButton, gui::Event::Clicked, gui::SimpleHandler(stopSpeech));
    w.on(kCloseButton, gui::Event::Clicked, gui::SimpleHandler([&w] { gui::destroyWindow(w); }));
    w.on(kOutputButton, gui::Event::Clicked, gui::SimpleHandler([&w] { exportSpeechToWav(w); }));
    w.on(kHelpButton, gui::Event::Clicked,
        gui::SimpleHandler([] { gui::loadWindow(QString::fromUtf8(kSpeechHelpWindow), true); }));
}

} // namespace

void registerSpeechReaderWindow()
{
    gui::registerWindowType(speechWindowSpec(), bindSpeechWindow);
}

void registerSpeechWindows()
{
    addSpeechEngineSteps();
    registerSpeechReaderWindow();
    registerSpeechHelpWindow();
    registerSpeechInstallWindow();
    registerAboutWindow();
    registerHelpWindow();
}

} // namespace yz::notebook
