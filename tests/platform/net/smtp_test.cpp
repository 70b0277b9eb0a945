// The SMTP client against a real mail server on loopback (STARTTLS and AUTH required), and
// every way a report can fail: each ends with a text, within its time-out, password-free.
#include "net/offthread.h"
#include "net/smtp.h"

#include "gui/testdriver/driver.h"
#include "netservers.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

using namespace yz::net;
using nettest::MailServer;

SmtpAccount accountFor(int port)
{
    SmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = port;
    a.login = nettest::kMailLogin;
    a.password = nettest::kMailPassword;
    a.caFile = nettest::loopbackCertificate().certFile;
    return a;
}

MailMessage reportFor(const QString& to = QStringLiteral("author@example.com"))
{
    MailMessage m;
    m.subject = QStringLiteral("砚舟记事伴侣软件程序BUG");
    m.body = QStringLiteral("第一行\n.second line\r\n姓名：张三\r\nQQ:12345\r\n电子信箱：z@example.com");
    m.to = to;
    m.cc = QStringLiteral("copy@example.com");
    m.fromAddress = m.fromName = QStringLiteral("reporter@example.com");
    return m;
}

// Steps that succeed get room for a loaded machine; a time-out under test is short.
constexpr SmtpTimeouts kRoomy{10000, 20000};
constexpr int kShortMs = 1000;
// What a time-out may overrun on a busy machine before it counts as a hang.
constexpr int kMarginMs = 4000;

TEST(Smtp, SendsOneMessageThroughStartTls)
{
    yz::gui::test::ensureApplication();
    MailServer server("secure");
    ASSERT_GT(server.port(), 0);
    SmtpClient client(kRoomy);
    bool connected = false;
    QString error = QStringLiteral("not sent");
    // The window's road: both steps off the window thread.
    runOffWindowThread([&] { connected = client.connect(accountFor(server.port())); });
    ASSERT_TRUE(connected) << client.connectError().toStdString();
    runOffWindowThread([&] { error = client.sendMail(reportFor()); });
    EXPECT_EQ(error, QString());
    client.disconnect();
    client.disconnect(); // harmless twice

    const auto mails = server.received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, QStringLiteral("reporter@example.com"));
    EXPECT_EQ(
        mails[0].recipients, (QStringList{QStringLiteral("author@example.com"), QStringLiteral("copy@example.com")}));
    const QByteArray& c = mails[0].content;
    const QByteArray head = c.left(c.indexOf("\r\n\r\n"));
    EXPECT_TRUE(head.contains("\r\nFrom: \"reporter@example.com\" <reporter@example.com>\r\n")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nTo: <author@example.com>\r\nCc: <copy@example.com>\r\n"));
    EXPECT_TRUE(head.contains(
        "\r\nSubject: =?UTF-8?B?" + QStringLiteral("砚舟记事伴侣软件程序BUG").toUtf8().toBase64() + "?=\r\n"));
    const QByteArray body = QByteArray::fromBase64(c.mid(c.indexOf("\r\n\r\n") + 4).replace("\r\n", ""));
    EXPECT_EQ(
        body, QStringLiteral("第一行\r\n.second line\r\n姓名：张三\r\nQQ:12345\r\n电子信箱：z@example.com").toUtf8());
}

TEST(Smtp, SendsThroughTlsFromTheFirstByte)
{
    yz::gui::test::ensureApplication();
    MailServer server("implicit");
    ASSERT_GT(server.port(), 0);
    SmtpAccount account = accountFor(server.port());
    account.security = MailSecurity::Tls;
    SmtpClient client(kRoomy);
    ASSERT_TRUE(client.connect(account)) << client.connectError().toStdString();
    EXPECT_EQ(client.sendMail(reportFor()), QString());
    EXPECT_EQ(server.received().size(), 1u);
    // The same server refuses a client that starts in the clear: both wait for the other, until
    // the connect's time-out.
    account.security = MailSecurity::StartTls;
    SmtpClient plainStart({kShortMs, kShortMs});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(plainStart.connect(account));
    EXPECT_EQ(plainStart.connectError(), QStringLiteral("邮件服务器应答超时"));
    EXPECT_LT(clock.elapsed(), kShortMs + kMarginMs);
}

// Every failure the client can meet ends, within its time-outs, in a Chinese text that says what
// failed (the window shows it as it is), never in the password.
TEST(Smtp, EveryFailureEndsWithATextAndNeverShowsThePassword)
{
    yz::gui::test::ensureApplication();
    MailServer secure("secure"), plain("plain"), silent("silent"), hangUp("hang-up");
    ASSERT_GT(secure.port(), 0);
    ASSERT_GT(plain.port(), 0);
    ASSERT_GT(silent.port(), 0);
    ASSERT_GT(hangUp.port(), 0);
    const int closed = nettest::closedPort();
    const struct {
        const char* name;
        int port;
        std::function<void(SmtpAccount&)> account;
        QString to;
        bool connects;
        QString error;
        SmtpTimeouts timeouts = kRoomy;
    } cases[] = {
        {"refused recipient", secure.port(), {}, QStringLiteral("refused@example.com"), true,
            QStringLiteral("邮件服务器拒绝了收件人（550）")},
        {"wrong password", secure.port(), [](SmtpAccount& a) { a.password = QStringLiteral("wrong pa55"); }, {}, false,
            QStringLiteral("邮件服务器拒绝登录，账号或密码不对")},
        {"server without STARTTLS", plain.port(), {}, {}, false, QStringLiteral("邮件服务器不支持加密连接")},
        {"closed port", closed, {}, {}, false, QStringLiteral("无法连接到邮件服务器")},
        {"silent after the greeting", silent.port(), {}, {}, false, QStringLiteral("邮件服务器应答超时"),
            {kShortMs, kShortMs}},
        {"connection closed after the greeting", hangUp.port(), {}, {}, false, QStringLiteral("邮件服务器断开了连接")},
        {"certificate not trusted", secure.port(), [](SmtpAccount& a) { a.caFile.clear(); }, {}, false,
            QStringLiteral("邮件服务器的证书未通过验证")},
        {"implicit TLS on a STARTTLS port", secure.port(), [](SmtpAccount& a) { a.security = MailSecurity::Tls; }, {},
            false, QStringLiteral("与邮件服务器建立加密连接失败")},
        {"no password set", secure.port(), [](SmtpAccount& a) { a.password.clear(); }, {}, false,
            QStringLiteral("没有设置邮件账号或密码")},
        {"no server set", secure.port(), [](SmtpAccount& a) { a.host.clear(); }, {}, false,
            QStringLiteral("没有设置可用的邮件服务器")},
        {"address with a second recipient", secure.port(), {}, QStringLiteral("a@example.com,b@example.com"), true,
            QStringLiteral("设置中的邮件地址不对，每项只能是一个地址")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpAccount account = accountFor(c.port);
        if (c.account)
            c.account(account);
        SmtpClient client(c.timeouts);
        QElapsedTimer clock;
        clock.start();
        const bool connected = client.connect(account);
        ASSERT_EQ(connected, c.connects) << client.connectError().toStdString();
        QString error = client.connectError();
        if (connected)
            error = client.sendMail(reportFor(c.to.isEmpty() ? QStringLiteral("author@example.com") : c.to));
        // Bounded by the time-outs, never a hang.
        EXPECT_LT(clock.elapsed(), c.timeouts.connectMs + c.timeouts.transferMs + kMarginMs);
        EXPECT_EQ(error, c.error) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("pa55")));
    }
    EXPECT_TRUE(secure.received().empty());
}

// Runs one step on a thread of its own, waiting `hangMs` at most: ending the server then frees a
// step that hangs. Gives the step's result and how long it took.
std::pair<QString, qint64> bounded(
    std::unique_ptr<MailServer>& server, const std::function<QString()>& step, int hangMs)
{
    QElapsedTimer clock;
    clock.start();
    std::future<QString> done = std::async(std::launch::async, step);
    const bool ended = done.wait_for(std::chrono::milliseconds(hangMs)) == std::future_status::ready;
    if (!ended)
        server.reset();
    const QString result = done.get();
    EXPECT_TRUE(ended) << "still waiting after " << hangMs << " ms";
    return {result, clock.elapsed()};
}

// A server that takes the login and the whole message and then never answers its final "."
// (nor QUIT): the send, the closing of its connection included, ends within its time-out.
TEST(Smtp, ServerSilentAfterTheMessageEndsWithinTheTransferTimeOut)
{
    yz::gui::test::ensureApplication();
    auto server = std::make_unique<MailServer>("mute-at-end");
    ASSERT_GT(server->port(), 0);
    SmtpClient client({kRoomy.connectMs, kShortMs});
    const auto [connectError, connectMs] = bounded(
        server, [&] { return client.connect(accountFor(server->port())) ? QString() : client.connectError(); }, 20000);
    ASSERT_EQ(connectError, QString());
    const auto [error, sendMs] = bounded(
        server, [&] { return client.sendMail(reportFor()); }, 20000);
    EXPECT_EQ(error, QStringLiteral("邮件服务器应答超时"));
    EXPECT_LT(sendMs, kShortMs + kMarginMs);
}

// A server that takes the mail (250) and never answers QUIT, which closing each connection
// sends: with the program's own time-outs, each step's closing gets a few seconds at most, and
// the send is the success it was.
TEST(Smtp, ServerThatNeverAnswersQuitHoldsNoStepLong)
{
    yz::gui::test::ensureApplication();
    auto server = std::make_unique<MailServer>("mute-at-quit");
    ASSERT_GT(server->port(), 0);
    constexpr int kFewSecondsMs = 3000;
    SmtpClient client; // the program's own time-outs
    const auto [connectError, connectMs] = bounded(
        server, [&] { return client.connect(accountFor(server->port())) ? QString() : client.connectError(); }, 30000);
    EXPECT_EQ(connectError, QString());
    EXPECT_LT(connectMs, kFewSecondsMs + kMarginMs);
    const auto [error, sendMs] = bounded(
        server, [&] { return client.sendMail(reportFor()); }, 30000);
    EXPECT_EQ(error, QString());
    EXPECT_LT(sendMs, kFewSecondsMs + kMarginMs);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->received().size(), 1u);
}

TEST(Smtp, SendWithoutConnectFails)
{
    SmtpClient client;
    EXPECT_FALSE(client.sendMail(reportFor()).isEmpty());
}

TEST(Smtp, SecuritySettingTexts)
{
    EXPECT_EQ(mailSecurityFromText(QString()), MailSecurity::StartTls);
    EXPECT_EQ(mailSecurityFromText(QStringLiteral(" STARTTLS ")), MailSecurity::StartTls);
    EXPECT_EQ(mailSecurityFromText(QStringLiteral("tls")), MailSecurity::Tls);
    EXPECT_EQ(mailSecurityFromText(QStringLiteral("none")), std::nullopt);
    EXPECT_EQ(mailSecurityFromText(QStringLiteral("plain")), std::nullopt);
}

} // namespace
