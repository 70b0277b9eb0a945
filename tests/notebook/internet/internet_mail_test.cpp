// SendMessageWindow against a real mail server on loopback: the received message, the two
// modes, the hint of the mouse press, incomplete fields and every failure branch.
#include "internet_fixture.h"
#include "netservers.h"

#include "globals.h"
#include "mainwindow.h"

#include "gui/runtime.h"
#include "gui/window.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::notebook;
using nettest::MailServer;

const QString kWindow = QStringLiteral("SendMessageWindow");
const QString kHint = QStringLiteral("正准备连接服务器，请稍候......");

std::map<QString, QString> mailSettings(int port)
{
    return {
        {QStringLiteral("mail/server"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("mail/port"), QString::number(port)},
        {QStringLiteral("mail/account"), nettest::kMailLogin},
        {QStringLiteral("mail/password"), nettest::kMailPassword},
        {QStringLiteral("mail/sender"), QStringLiteral("reporter@example.com")},
        {QStringLiteral("mail/recipient"), QStringLiteral("author@example.com")},
        {QStringLiteral("mail/copyRecipient"), QStringLiteral("copy@example.com")},
        {QStringLiteral("mail/caFile"), nettest::loopbackCertificate().certFile},
    };
}

void fill(Win& w, const QString& message, const QString& name, const QString& number, const QString& address)
{
    w.unit(QStringLiteral("编辑框4")).type(message);
    w.unit(QStringLiteral("编辑框1")).type(name);
    w.unit(QStringLiteral("编辑框2")).type(number);
    w.unit(QStringLiteral("编辑框3")).type(address);
}

QString text(Win& w, const char* unit)
{
    return w->unit(QString::fromUtf8(unit)).text();
}

QByteArray bodyOf(const QByteArray& mail)
{
    return QByteArray::fromBase64(mail.mid(mail.indexOf("\r\n\r\n") + 4).replace("\r\n", ""));
}

// 联系作者 loads the window modally in message mode; a send empties only the message box.
TEST(MailWindow, ContactModeSendsTheReportMail)
{
    ensureApplication();
    MailServer server("secure");
    ASSERT_GT(server.port(), 0);
    nbtest::RunFolder folder;
    nettest::writeSettings(folder, mailSettings(server.port()));
    Harness h(folder.path());
    nbtest::scriptLogin(h, QStringLiteral("alice"), QStringLiteral("s3cret"));
    h.onWindow(kWindow, [](Win& w) {
        EXPECT_TRUE(w->modal());
        EXPECT_EQ(text(w, "标签4"), QStringLiteral("协商信息："));
        // A name of blanks counts as given and goes out as typed.
        fill(w, QStringLiteral("第一行\n.第二行"), QStringLiteral("  "), QStringLiteral("12345"),
            QStringLiteral("z@example.com"));
        EXPECT_TRUE(w.unit(QStringLiteral("按钮1")).click());
        EXPECT_EQ(text(w, "透明标签1"), QStringLiteral("发送成功"));
        EXPECT_EQ(text(w, "编辑框4"), QString());
        EXPECT_EQ(text(w, "编辑框1"), QStringLiteral("  "));
        EXPECT_EQ(text(w, "编辑框2"), QStringLiteral("12345"));
        EXPECT_EQ(text(w, "编辑框3"), QStringLiteral("z@example.com"));
        w.unit(QStringLiteral("按钮2")).click();
    });
    nettest::prepareInternet(h);
    h.afterStart(
        [](Harness& h) { EXPECT_TRUE(h.win(QString::fromUtf8(kMainWindow)).menu(QStringLiteral("帮助/联系作者"))); });
    EXPECT_EQ(h.run(QString::fromUtf8(kMainWindow)), 0);

    const auto mails = server.received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, QStringLiteral("reporter@example.com"));
    EXPECT_EQ(
        mails[0].recipients, (QStringList{QStringLiteral("author@example.com"), QStringLiteral("copy@example.com")}));
    const QByteArray& m = mails[0].content;
    EXPECT_TRUE(m.contains(
        "\r\nSubject: =?UTF-8?B?" + QStringLiteral("砚舟记事伴侣软件程序BUG").toUtf8().toBase64() + "?=\r\n"));
    EXPECT_TRUE(m.contains("\r\nFrom: \"reporter@example.com\" <reporter@example.com>\r\n"));
    EXPECT_TRUE(m.contains("\r\nTo: <author@example.com>\r\nCc: <copy@example.com>\r\n"));
    EXPECT_TRUE(m.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_EQ(
        bodyOf(m), QStringLiteral("第一行\r\n.第二行\r\n姓名：  \r\nQQ:12345\r\n电子信箱：z@example.com").toUtf8());
}

// 报告错误 loads it beside MainWindow with the other label; the subject is the same.
TEST(MailWindow, ReportModeLabelAndHint)
{
    ensureApplication();
    MailServer server("secure");
    nbtest::RunFolder folder;
    nettest::writeSettings(folder, mailSettings(server.port()));
    Harness h(folder.path());
    nbtest::scriptLogin(h, QStringLiteral("alice"), QStringLiteral("s3cret"));
    nettest::prepareInternet(h);
    h.afterStart([](Harness& h) {
        EXPECT_TRUE(h.win(QString::fromUtf8(kMainWindow)).menu(QStringLiteral("工具/报告错误")));
        EXPECT_EQ(gReportErrorMode, 0);
        Win w = h.win(kWindow);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->modal());
        EXPECT_EQ(text(w, "标签4"), QStringLiteral("错误描述："));
        // The press shows the hint only when every field is there.
        w.unit(QStringLiteral("编辑框4")).type(QStringLiteral("崩溃了"));
        w.unit(QStringLiteral("按钮1")).pressLeft();
        EXPECT_EQ(text(w, "透明标签1"), QString());
        fill(w, QString(), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("a"));
        w.unit(QStringLiteral("按钮1")).pressLeft();
        EXPECT_EQ(text(w, "透明标签1"), kHint);
        EXPECT_TRUE(w.unit(QStringLiteral("按钮1")).click());
        EXPECT_EQ(text(w, "透明标签1"), QStringLiteral("发送成功"));
    });
    EXPECT_EQ(h.run(QString::fromUtf8(kMainWindow)), 0);
    const auto mails = server.received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].content.contains(QStringLiteral("砚舟记事伴侣软件程序BUG").toUtf8().toBase64()));
    EXPECT_EQ(bodyOf(mails[0].content), QStringLiteral("崩溃了\r\n姓名：张三\r\nQQ:1\r\n电子信箱：a").toUtf8());
}

TEST(MailWindow, IncompleteFieldsAreRefusedBeforeAnyConnection)
{
    ensureApplication();
    MailServer server("secure");
    nbtest::RunFolder folder(nbtest::Account{}, false);
    nettest::writeSettings(folder, mailSettings(server.port()));
    const struct {
        const char* name;
        QString message, person, number, address;
    } cases[] = {
        {"message of blanks", QStringLiteral("  \n \t　"), QStringLiteral("a"), QStringLiteral("1"),
            QStringLiteral("x")},
        {"no message", QString(), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("x")},
        {"no name", QStringLiteral("m"), QString(), QStringLiteral("1"), QStringLiteral("x")},
        {"no number", QStringLiteral("m"), QStringLiteral("a"), QString(), QStringLiteral("x")},
        {"no address", QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("1"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(folder.path());
        h.answer(msg(QStringLiteral("请先写好邮件！！！"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
        nettest::prepareInternet(h);
        h.afterStart([&c](Harness& h) {
            Win w = h.win(kWindow);
            fill(w, c.message, c.person, c.number, c.address);
            w.unit(QStringLiteral("按钮1")).click();
            EXPECT_EQ(text(w, "透明标签1"), QString());
            EXPECT_EQ(text(w, "编辑框4"), c.message);
        });
        EXPECT_EQ(h.run(kWindow), 0);
    }
    EXPECT_TRUE(server.received().empty());
}

// Each failure ends in the box of its step, and the status line says, in Chinese, what failed.
TEST(MailWindow, EveryFailureEndsInItsMessage)
{
    ensureApplication();
    MailServer secure("secure"), plain("plain"), silent("silent"), hangUp("hang-up");
    nbtest::RunFolder folder(nbtest::Account{}, false);
    const QString connectFailed = QStringLiteral("连接服务器超时，请检查网络或再试一次！！");
    const struct {
        const char* name;
        int port;
        std::map<QString, QString> change;
        bool refused; // connected, the mail refused; else the connect failed
        QString status;
        yz::net::SmtpTimeouts timeouts = {10000, 20000};
    } cases[] = {
        {"refused recipient", secure.port(),
            {{QStringLiteral("mail/recipient"), QStringLiteral("refused@example.com")}}, true,
            QStringLiteral("错误描述：邮件服务器拒绝了收件人（550）")},
        {"server without STARTTLS", plain.port(), {}, false, QStringLiteral("错误描述：邮件服务器不支持加密连接")},
        {"closed port", nettest::closedPort(), {}, false, QStringLiteral("错误描述：无法连接到邮件服务器")},
        {"silent after the greeting", silent.port(), {}, false, QStringLiteral("错误描述：邮件服务器应答超时"),
            {1000, 1000}},
        {"connection closed after the greeting", hangUp.port(), {}, false,
            QStringLiteral("错误描述：邮件服务器断开了连接")},
        {"wrong password", secure.port(), {{QStringLiteral("mail/password"), QStringLiteral("wrong pa55")}}, false,
            QStringLiteral("错误描述：邮件服务器拒绝登录，账号或密码不对")},
        {"certificate not trusted", secure.port(), {{QStringLiteral("mail/caFile"), QString()}}, false,
            QStringLiteral("错误描述：邮件服务器的证书未通过验证")},
        {"security not known", secure.port(), {{QStringLiteral("mail/security"), QStringLiteral("none")}}, false,
            QStringLiteral("错误描述：邮件服务器的加密方式设置不对")},
        {"sender of two addresses", secure.port(), {{QStringLiteral("mail/sender"), QStringLiteral("a@b.c, x@y.z")}},
            true, QStringLiteral("错误描述：设置中的邮件地址不对，每项只能是一个地址")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, QString> values = mailSettings(c.port);
        for (const auto& [k, v] : c.change)
            values[k] = v;
        nettest::writeSettings(folder, values);
        Harness h(folder.path());
        if (c.refused)
            h.answer(msg(QStringLiteral("发送失败，请检查网络或稍后再试！！"), Buttons::Ok, Icon::Stop)
                         .withTitle(QStringLiteral("发信")),
                Answer::Ok);
        else
            h.answer(msg(connectFailed, Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
        nettest::prepareInternet(h);
        netTimeouts().mail = c.timeouts;
        h.afterStart([&c](Harness& h) {
            Win w = h.win(kWindow);
            fill(w, QStringLiteral("消息"), QStringLiteral("名"), QStringLiteral("1"), QStringLiteral("a@b.c"));
            QElapsedTimer clock;
            clock.start();
            w.unit(QStringLiteral("按钮1")).click();
            EXPECT_LT(clock.elapsed(), c.timeouts.connectMs + c.timeouts.transferMs + 4000);
            EXPECT_EQ(text(w, "透明标签1"), c.status);
            EXPECT_EQ(text(w, "编辑框4"), QStringLiteral("消息"));
            // The window stays for another try.
            EXPECT_TRUE(w);
        });
        EXPECT_EQ(h.run(kWindow), 0);
        for (const MessageRequest& m : h.messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("pa55")));
    }
    EXPECT_TRUE(secure.received().empty());
}

// A server that falls silent in the middle of the send. After the message's final "." (QUIT
// unanswered too): the send ends within its time-out, short here, in the failure message. After
// answering 250 to the mail, only at QUIT, with the program's own time-outs: each step's closing
// gets a few seconds at most and the send is the success it was. Should a send hang, ending the
// server after twenty seconds frees it.
TEST(MailWindow, ServerFallingSilentHoldsTheSendNoLongerThanItsStep)
{
    ensureApplication();
    const struct {
        const char* mode;
        yz::net::SmtpTimeouts timeouts;
        int limitMs;
        bool sent;
        QString status;
    } cases[] = {
        {"mute-at-end", {10000, 1500}, 10000 + 1500 + 4000, false, QStringLiteral("错误描述：邮件服务器应答超时")},
        // Two steps, each closing its connection: a few seconds each at most.
        {"mute-at-quit", {}, 2 * 3000 + 4000, true, QStringLiteral("发送成功")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto server = std::make_unique<MailServer>(c.mode);
        ASSERT_GT(server->port(), 0);
        nbtest::RunFolder folder(nbtest::Account{}, false);
        nettest::writeSettings(folder, mailSettings(server->port()));
        Harness h(folder.path());
        if (!c.sent)
            h.answer(msg(QStringLiteral("发送失败，请检查网络或稍后再试！！"), Buttons::Ok, Icon::Stop)
                         .withTitle(QStringLiteral("发信")),
                Answer::Ok);
        nettest::prepareInternet(h);
        netTimeouts().mail = c.timeouts;
        std::size_t received = 0;
        h.afterStart([&](Harness& h) {
            Win w = h.win(kWindow);
            fill(w, QStringLiteral("消息"), QStringLiteral("名"), QStringLiteral("1"), QStringLiteral("a@b.c"));
            QTimer valve;
            valve.setSingleShot(true);
            QObject::connect(&valve, &QTimer::timeout, [&] {
                received = server->received().size();
                server.reset();
            });
            valve.start(20000);
            QElapsedTimer clock;
            clock.start();
            w.unit(QStringLiteral("按钮1")).click();
            EXPECT_LT(clock.elapsed(), c.limitMs);
            EXPECT_EQ(text(w, "透明标签1"), c.status);
            EXPECT_EQ(text(w, "编辑框4"), c.sent ? QString() : QStringLiteral("消息"));
            if (server)
                received = server->received().size();
        });
        EXPECT_EQ(h.run(kWindow), 0);
        EXPECT_EQ(h.messages().size(), c.sent ? 0u : 1u);
        EXPECT_EQ(received, c.sent ? 1u : 0u);
    }
}

} // namespace
