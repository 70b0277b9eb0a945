// SendMessageWindow: a message to the author, or a problem report, sent as one mail. The
// account and the addresses come from the settings and are never shown.
#include "globals.h"
#include "netwindows.h"
#include "windows.h"

#include "core/settings.h"
#include "gui/runtime.h"
#include "gui/window.h"
#include "net/browser.h"
#include "net/offthread.h"
#include "net/smtp.h"

#include <QtGlobal>
#include <memory>

static void initInternetResources()
{
    Q_INIT_RESOURCE(net);
}

namespace yz::notebook {

namespace {

const QString kHeading = QStringLiteral("标签4");
const QString kMessageBox = QStringLiteral("编辑框4");
const QString kNameBox = QStringLiteral("编辑框1");
const QString kNumberBox = QStringLiteral("编辑框2");
const QString kAddressBox = QStringLiteral("编辑框3");
const QString kSendButton = QStringLiteral("按钮1");
const QString kCloseButton = QStringLiteral("按钮2");
const QString kStatusLine = QStringLiteral("透明标签1");

const QString kSubject = QStringLiteral("砚舟记事伴侣软件程序BUG");
const QString kErrorHeading = QStringLiteral("错误描述：");

gui::WindowSpec sendMessageWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kSendMessageWindow);
    s.caption = QStringLiteral("发送信息");
    s.width = 552;
    s.centered = true; // no place of its own: the middle of the screen, off the main window's menu
    s.height = 376;
    gui::UnitSpec message = editBox(kMessageBox, 8, 17, 536, 223);
    message.props.insert(QStringLiteral("multiLine"), true);
    message.props.insert(QStringLiteral("vScroll"), true);
    s.units = {
        label(kHeading, QStringLiteral("协商信息："), 7, -2, 60, 24),
        message,
        label(QStringLiteral("标签1"), QStringLiteral("姓名："), 9, 249, 32, 24),
        editBox(kNameBox, 51, 249, 136, 24),
        label(QStringLiteral("标签2"), QStringLiteral("QQ："), 202, 249, 24, 24),
        editBox(kNumberBox, 231, 249, 136, 24),
        label(QStringLiteral("标签3"), QStringLiteral("电子信箱："), 9, 288, 56, 24),
        editBox(kAddressBox, 75, 288, 292, 24),
        button(kSendButton, QStringLiteral("发送"), 387, 289, 56, 24),
        button(kCloseButton, QStringLiteral("关闭"), 470, 288, 56, 24),
        clearLabel(kStatusLine, QString(), 21, 334, 512, 34),
    };
    return s;
}

// The message must hold more than blanks; name, number and address only must not be "".
bool fieldsComplete(gui::Window& w)
{
    return !w.unit(kMessageBox).text().trimmed().isEmpty() && !w.unit(kNameBox).text().isEmpty()
        && !w.unit(kNumberBox).text().isEmpty() && !w.unit(kAddressBox).text().isEmpty();
}

void showStatus(gui::Window& w, const QString& text)
{
    w.unit(kStatusLine).setText(text);
    w.unit(kStatusLine).repaintNow();
}

void initSendMessageWindow(gui::Window& w)
{
    if (gReportErrorMode == 1)
        w.unit(kHeading).setCaption(QStringLiteral("错误描述："));
}

void showSendPreparingHint(gui::Window& w)
{
    if (fieldsComplete(w))
        showStatus(w, QStringLiteral("正准备连接服务器，请稍候......"));
}

net::MailMessage reportMail(gui::Window& w)
{
    const ImplSettings& s = settings();
    net::MailMessage m;
    m.subject = kSubject;
    m.body = w.unit(kMessageBox).text() + QStringLiteral("\r\n姓名：") + w.unit(kNameBox).text()
        + QStringLiteral("\r\nQQ:") + w.unit(kNumberBox).text() + QStringLiteral("\r\n电子信箱：")
        + w.unit(kAddressBox).text();
    m.to = s.value(QStringLiteral("mail/recipient")).trimmed();
    m.cc = s.value(QStringLiteral("mail/copyRecipient")).trimmed();
    m.fromAddress = s.value(QStringLiteral("mail/sender")).trimmed();
    m.fromName = m.fromAddress;
    return m;
}

void sendMessageMail(gui::Window& w, net::SmtpClient& client)
{
    if (!fieldsComplete(w)) {
        gui::messageBox(QStringLiteral("请先写好邮件！！！"));
        return;
    }
    const net::SmtpAccount account = mailAccountSetting();
    const bool knownSecurity = mailSecuritySetting().has_value();
    bool connected = false;
    net::runOffWindowThread([&] { connected = knownSecurity && client.connect(account); });
    if (!connected) {
        gui::messageBox(QStringLiteral("连接服务器超时，请检查网络或再试一次！！"));
        // The box has one text for every failed connect; the status line tells which it was.
        showStatus(w,
            kErrorHeading + (knownSecurity ? client.connectError() : QStringLiteral("邮件服务器的加密方式设置不对")));
        client.disconnect();
        return;
    }
    showStatus(w, QStringLiteral("已连接"));
    const net::MailMessage mail = reportMail(w);
    showStatus(w, QStringLiteral("正在发送信息......"));
    QString error;
    net::runOffWindowThread([&] { error = client.sendMail(mail); });
    if (error.isEmpty()) {
        showStatus(w, QStringLiteral("发送成功"));
        w.unit(kMessageBox).setText(QString());
    } else {
        gui::messageBox(QStringLiteral("发送失败，请检查网络或稍后再试！！"), gui::Buttons::Ok, gui::Icon::Stop,
            QStringLiteral("发信"));
        showStatus(w, kErrorHeading + error);
    }
    client.disconnect();
}

void bindSendMessageWindow(gui::Window& w)
{
    // One client per window: no connection outlives one press of 发送.
    auto client = std::make_shared<net::SmtpClient>(netTimeouts().mail);
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initSendMessageWindow(w); }));
    w.on(kSendButton, gui::Event::LeftPressed, gui::SimpleHandler([&w] { showSendPreparingHint(w); }));
    w.on(kSendButton, gui::Event::Clicked, gui::SimpleHandler([&w, client] { sendMessageMail(w, *client); }));
    w.on(kCloseButton, gui::Event::Clicked, gui::SimpleHandler([&w, client] {
        client->disconnect();
        gui::destroyWindow(w);
    }));
    // A send in progress holds the window; its close box waits like its buttons do.
    w.on(gui::Event::MayClose, gui::Handler([](gui::EventArgs& a) {
        if (net::waitingOffThread())
            a.veto = true;
    }));
}

} // namespace

void registerSendMessageWindow()
{
    gui::registerWindowType(sendMessageWindowSpec(), bindSendMessageWindow);
}

void registerInternetWindows()
{
    initInternetResources();
    net::prepareWebEngine();
    net::registerBrowserUnitType();
    addGlobalsStep({QStringLiteral("weatherPage"),
        [] {
            gWeatherSourcePage.clear();
            gWeatherPageHtml.clear();
        },
        [] {
            gWeatherSourcePage.clear();
            gWeatherPageHtml.clear();
        }});
    registerSendMessageWindow();
    registerWeatherWindow();
    registerTimeServiceWindow();
}

} // namespace yz::notebook
