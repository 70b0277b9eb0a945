#include "net/smtp.h"

#include "net/curlsupport.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace yz::net {

namespace {

// A host name or an address literal: nothing that could turn the URL into another one.
bool isPlainHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(':')
            || c == QLatin1Char('_');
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
    const size_t n = std::min(size * count, size_t(u->data.size() - u->sent));
    std::memcpy(buffer, u->data.constData() + u->sent, n);
    u->sent += qsizetype(n);
    return n;
}

// Wipes a secret's copy before its memory goes back.
void wipe(QByteArray& secret)
{
    secret.fill('\0');
    secret.clear();
}

} // namespace

std::optional<MailSecurity> mailSecurityFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QStringLiteral("starttls"))
        return MailSecurity::StartTls;
    if (t == QStringLiteral("tls"))
        return MailSecurity::Tls;
    return std::nullopt;
}

bool SmtpClient::connect(const SmtpAccount& account)
{
    disconnect();
    if (!isPlainHost(account.host) || account.port <= 0 || account.port > 65535) {
        connectError_ = QStringLiteral("no usable mail server is set");
        return false;
    }
    if (account.login.isEmpty() || account.password.isEmpty()) {
        connectError_ = QStringLiteral("the mail account's login is not set");
        return false;
    }
    char error[CURL_ERROR_SIZE];
    detail::BoundedHandle c(error, timeouts_.connectMs);
    if (!c) {
        connectError_ = QStringLiteral("the mail library did not start");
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
    c.close();
    wipe(password);
    wipe(login);
    if (code != CURLE_OK) {
        connectError_ = detail::errorText(code, error, "the mail server could not be reached");
        return false;
    }
    account_ = account;
    connected_ = true;
    connectError_.clear();
    return true;
}

QString SmtpClient::sendMail(const MailMessage& m)
{
    if (!connected_)
        return QStringLiteral("not connected to the mail server");
    if (!isPlainAddress(m.fromAddress) || !isPlainAddress(m.to) || (!m.cc.isEmpty() && !isPlainAddress(m.cc)))
        return QStringLiteral("a mail address in the settings is not a single plain address");
    char error[CURL_ERROR_SIZE];
    detail::BoundedHandle c(error, timeouts_.transferMs);
    if (!c)
        return QStringLiteral("the mail library did not start");

    QByteArray login = account_.login.toUtf8();
    QByteArray password = account_.password.toUtf8();
    const QByteArray caFile = account_.caFile.toLocal8Bit();
    setAccountOptions(
        c.get(), account_, serverUrl(account_), login, password, caFile, timeouts_.connectMs, timeouts_.transferMs);
    const QByteArray from = "<" + m.fromAddress.toLatin1() + ">";
    detail::setOption(c.get(), CURLOPT_MAIL_FROM, from.constData());
    curl_slist* rcpt = detail::curlApi()->slistAppend(nullptr, ("<" + m.to.toLatin1() + ">").constData());
    if (!m.cc.isEmpty())
        rcpt = detail::curlApi()->slistAppend(rcpt, ("<" + m.cc.toLatin1() + ">").constData());
    detail::CurlList recipients(rcpt);
    detail::setOption(c.get(), CURLOPT_MAIL_RCPT, recipients.get());

    const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '.'
        + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
    Upload upload{composeMail(m, QDateTime::currentDateTime(), token)};
    detail::setOption(c.get(), CURLOPT_UPLOAD, 1L);
    detail::setOption(c.get(), CURLOPT_READFUNCTION, readUpload);
    detail::setOption(c.get(), CURLOPT_READDATA, &upload);
    detail::setOption(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));

    const CURLcode code = c.perform();
    c.close();
    wipe(password);
    wipe(login);
    if (code == CURLE_OK)
        return QString();
    return detail::errorText(code, error, "the mail server did not accept the mail");
}

void SmtpClient::disconnect()
{
    connected_ = false;
    if (!account_.password.isEmpty())
        account_.password.fill(QLatin1Char('\0'));
    account_ = SmtpAccount{};
}

} // namespace yz::net
