/*
 * Connects to and sends through an SMTP server with libcurl. connect checks the settings, runs a
 * connect-only transfer that ends after login, and keeps the account only when that succeeds;
 * sendMail then opens a connection of its own with the same account options, names the recipients
 * and uploads the composed mail through readUpload. Each step runs in a BoundedHandle, closes it
 * within closingMs and then overwrites its UTF-8 copies of login and password. failureText turns a
 * libcurl code, the time-out state and the server's reply code into the text returned.
 */
#include "net/smtp.h"

#include "net/curlsupport.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace yz::net {

namespace {

// Returned by both steps when no handle can be made.
const QString kNoLibrary = QStringLiteral("邮件组件无法启动");

// A host name or an address literal: nothing that could turn the URL into another one.
bool isPlainHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(':')
            || c == QLatin1Char('_');
        // isLetterOrNumber also accepts non-ASCII letters, which the range test then refuses; ":"
        // lets an IPv6 literal such as "::1" through, while "/", "@" or "?" never pass.
        if (!ok || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QByteArray serverUrl(const SmtpAccount& a)
{
    QString host = a.host;
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const char* scheme = a.security == MailSecurity::Tls ? "smtps://" : "smtp://";
    return QByteArray(scheme) + host.toLatin1() + ':' + QByteArray::number(a.port);
}

// The options of both steps: where, how secured, who, and how long at most.
void setAccountOptions(CURL* c, const SmtpAccount& a, const QByteArray& url, const QByteArray& login,
    const QByteArray& password, const QByteArray& caFile, int connectMs, int totalMs)
{
    detail::setOption(c, CURLOPT_URL, url.constData());
    detail::setOption(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    detail::setOption(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    detail::setOption(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 also checks that the certificate names the host, beyond the chain check above.
    detail::setOption(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!a.caFile.isEmpty())
        detail::setOption(c, CURLOPT_CAINFO, caFile.constData());
    detail::setOption(c, CURLOPT_USERNAME, login.constData());
    detail::setOption(c, CURLOPT_PASSWORD, password.constData());
    detail::setOption(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    detail::setOption(c, CURLOPT_TIMEOUT_MS, long(totalMs));
}

struct Upload {
    QByteArray data;
    qsizetype sent = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    // Never more than the buffer holds: 1000 bytes in a 640-byte buffer go as 640, then 360, then
    // 0, which ends the upload.
    const size_t n = std::min(size * count, size_t(u->data.size() - u->sent));
    std::memcpy(buffer, u->data.constData() + u->sent, n);
    u->sent += qsizetype(n);
    return n;
}

// The server's reply code in libcurl's detail of a refused command ("RCPT failed: 550").
QString replyCode(const char* detail, const char* command)
{
    const QByteArray d(detail);
    const QByteArray prefix = QByteArray(command) + " failed: ";
    const qsizetype at = d.indexOf(prefix);
    if (at < 0)
        return QString();
    const QByteArray code = d.mid(at + prefix.size(), 3);
    // Only three digits count: "RCPT failed: 550" gives "550", "RCPT failed: 5" gives an empty
    // code.
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })
        ? QString::fromLatin1(code)
        : QString();
}

QString withCode(const char* text, const QString& code)
{
    const QString t = QString::fromUtf8(text);
    // The code goes into full-width parentheses after the text; without a code the text stands
    // alone.
    return code.isEmpty() ? t : t + QStringLiteral("（") + code + QStringLiteral("）");
}

// What made a step fail, in the window's language. `detail` is libcurl's own text, read only
// for the server's reply code.
QString failureText(CURLcode code, const char* detail, bool timedOut)
{
    // Tested before the code, since a transfer whose sockets the deadline shut down can end with a
    // send or receive error that would otherwise read as a dropped connection.
    if (timedOut || code == CURLE_OPERATION_TIMEDOUT)
        return QStringLiteral("邮件服务器应答超时");
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("找不到邮件服务器");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("无法连接到邮件服务器");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("邮件服务器不支持加密连接");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("与邮件服务器建立加密连接失败");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE: return QStringLiteral("邮件服务器的证书未通过验证");
    case CURLE_LOGIN_DENIED: return QStringLiteral("邮件服务器拒绝登录，账号或密码不对");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // A command the server refused is told as a send error too.
        if (const QString c = replyCode(detail, "RCPT"); !c.isEmpty())
            return withCode("邮件服务器拒绝了收件人", c);
        if (const QString c = replyCode(detail, "MAIL"); !c.isEmpty())
            return withCode("邮件服务器拒绝了发件人", c);
        return QStringLiteral("邮件服务器断开了连接");
    case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("邮件服务器没有接受这封邮件");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("内存不足");
    // Any other code is shown by its number.
    default: return withCode("邮件发送出错，错误代码", QString::number(int(code)));
    }
}

// Wipes a secret's copy before its memory goes back.
void wipe(QByteArray& secret)
{
    // Zeroed before clear() gives the memory back, so the secret's bytes do not stay in it.
    secret.fill('\0');
    secret.clear();
}

} // namespace

std::optional<MailSecurity> mailSecurityFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // Case and outer blanks are ignored: " TLS " gives Tls, "" gives StartTls, "ssl" gives
    // nullopt.
    if (t.isEmpty() || t == QStringLiteral("starttls"))
        return MailSecurity::StartTls;
    if (t == QStringLiteral("tls"))
        return MailSecurity::Tls;
    return std::nullopt;
}

bool SmtpClient::connect(const SmtpAccount& account)
{
    // The previous account is dropped first, so a failed connect leaves the client unconnected.
    disconnect();
    if (!isPlainHost(account.host) || account.port <= 0 || account.port > 65535) {
        connectError_ = QStringLiteral("没有设置可用的邮件服务器");
        return false;
    }
    if (account.login.isEmpty() || account.password.isEmpty()) {
        connectError_ = QStringLiteral("没有设置邮件账号或密码");
        return false;
    }
    char error[CURL_ERROR_SIZE];
    detail::BoundedHandle c(error, timeouts_.connectMs);
    if (!c) {
        connectError_ = kNoLibrary;
        return false;
    }
    QByteArray login = account.login.toUtf8();
    QByteArray password = account.password.toUtf8();
    const QByteArray caFile = account.caFile.toLocal8Bit();
    setAccountOptions(
        c.get(), account, serverUrl(account), login, password, caFile, timeouts_.connectMs, timeouts_.connectMs);
    // Connect only: greeting, EHLO, STARTTLS and AUTH, then stop.
    detail::setOption(c.get(), CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = c.perform();
    c.close(timeouts_.closingMs);
    wipe(password);
    wipe(login);
    if (code != CURLE_OK) {
        connectError_ = failureText(code, error, c.timedOut());
        return false;
    }
    // Only now is the account kept; sendMail takes host, login and password from this copy to log
    // in again.
    account_ = account;
    connected_ = true;
    connectError_.clear();
    return true;
}

QString SmtpClient::sendMail(const MailMessage& m)
{
    if (!connected_)
        return QStringLiteral("还没有连接邮件服务器");
    // Each address goes into both the envelope and the header, so each must be one bare address;
    // an empty Cc is allowed.
    if (!isPlainAddress(m.fromAddress) || !isPlainAddress(m.to) || (!m.cc.isEmpty() && !isPlainAddress(m.cc)))
        return QStringLiteral("设置中的邮件地址不对，每项只能是一个地址");
    char error[CURL_ERROR_SIZE];
    detail::BoundedHandle c(error, timeouts_.transferMs);
    if (!c)
        return kNoLibrary;

    QByteArray login = account_.login.toUtf8();
    QByteArray password = account_.password.toUtf8();
    const QByteArray caFile = account_.caFile.toLocal8Bit();
    setAccountOptions(
        c.get(), account_, serverUrl(account_), login, password, caFile, timeouts_.connectMs, timeouts_.transferMs);
    const QByteArray from = "<" + m.fromAddress.toLatin1() + ">";
    detail::setOption(c.get(), CURLOPT_MAIL_FROM, from.constData());
    // To and then Cc become envelope recipients; from here on recipients owns the list and frees
    // it when sendMail returns, after the transfer.
    curl_slist* rcpt = detail::curlApi()->slistAppend(nullptr, ("<" + m.to.toLatin1() + ">").constData());
    if (!m.cc.isEmpty())
        rcpt = detail::curlApi()->slistAppend(rcpt, ("<" + m.cc.toLatin1() + ">").constData());
    detail::CurlList recipients(rcpt);
    detail::setOption(c.get(), CURLOPT_MAIL_RCPT, recipients.get());

    // Random 64 bits and the time in milliseconds, both in base 36 and joined by a dot, form the
    // Message-ID's local part.
    const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '.'
        + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
    Upload upload{composeMail(m, QDateTime::currentDateTime(), token)};
    detail::setOption(c.get(), CURLOPT_UPLOAD, 1L);
    detail::setOption(c.get(), CURLOPT_READFUNCTION, readUpload);
    detail::setOption(c.get(), CURLOPT_READDATA, &upload);
    // The whole message is composed before the transfer, so its size is known in advance.
    detail::setOption(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));

    const CURLcode code = c.perform();
    // The mail is taken: closing gets a few seconds at most, and the send stays a success.
    c.close(timeouts_.closingMs);
    wipe(password);
    wipe(login);
    if (code == CURLE_OK)
        return QString();
    // failureText reads the server's reply code from error when the sender or a recipient was
    // refused.
    return failureText(code, error, c.timedOut());
}

void SmtpClient::disconnect()
{
    connected_ = false;
    // The password's characters are overwritten in place before the account is replaced.
    if (!account_.password.isEmpty())
        account_.password.fill(QLatin1Char('\0'));
    account_ = SmtpAccount{};
}

} // namespace yz::net
