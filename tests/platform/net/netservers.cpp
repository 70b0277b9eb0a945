#include "netservers.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace nettest {

namespace {
QString scriptPath(const char* script)
{
    return QDir(QStringLiteral(YZ_NET_TEST_SCRIPTS)).filePath(QString::fromLatin1(script));
}
} // namespace

ScriptServer::ScriptServer(const char* script, const QStringList& args) : process_(std::make_unique<QProcess>())
{
    // Debian's own interpreter: another python3 first on the path may not see its modules.
    process_->setProgram(QStringLiteral("/usr/bin/python3"));
    process_->setArguments(QStringList{scriptPath(script)} + args);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start();
    if (!process_->waitForStarted(5000))
        return;
    QByteArray line;
    while (!line.endsWith('\n') && process_->waitForReadyRead(10000))
        line += process_->readAll();
    if (line.startsWith("PORT "))
        port_ = line.mid(5).trimmed().toInt();
}

ScriptServer::~ScriptServer()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

const Certificate& loopbackCertificate()
{
    static QTemporaryDir dir;
    static Certificate c = [] {
        Certificate made{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels); // its progress dots stay out of the log
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), made.keyFile, QStringLiteral("-out"), made.certFile, QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        openssl.waitForFinished(30000);
        return made;
    }();
    return c;
}

int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

MailServer::MailServer(const char* mode)
{
    const Certificate& c = loopbackCertificate();
    server_ = std::make_unique<ScriptServer>(
        "mailserver.py", QStringList{QString::fromLatin1(mode), c.certFile, c.keyFile, outDir_.path()});
}

std::vector<ReceivedMail> MailServer::received() const
{
    std::vector<ReceivedMail> mails;
    for (int n = 1;; ++n) {
        QFile eml(outDir_.filePath(QStringLiteral("%1.eml").arg(n)));
        QFile rcpt(outDir_.filePath(QStringLiteral("%1.rcpt").arg(n)));
        if (!eml.open(QIODevice::ReadOnly) || !rcpt.open(QIODevice::ReadOnly))
            break;
        QStringList lines = QString::fromUtf8(rcpt.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ReceivedMail m;
        m.content = eml.readAll();
        m.from = lines.isEmpty() ? QString() : lines.takeFirst();
        m.recipients = lines;
        mails.push_back(m);
    }
    return mails;
}

WebServer::WebServer(const char* mode, const QByteArray& page)
{
    const QString file = dir_.filePath(QStringLiteral("page.htm"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(page);
    f.close();
    server_ = std::make_unique<ScriptServer>("webserver.py", QStringList{QString::fromLatin1(mode), file});
}

TimeServer::TimeServer(const char* mode, double offsetSeconds, double delaySeconds)
{
    server_ = std::make_unique<ScriptServer>("timeserver.py",
        QStringList{
            QString::fromLatin1(mode), QString::number(offsetSeconds, 'f', 3), QString::number(delaySeconds, 'f', 3)});
}

} // namespace nettest
