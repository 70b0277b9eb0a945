#pragma once
// Servers on loopback for the network tests, each a small Python script started by the test
// and killed with it: mail (aiosmtpd with a self-signed certificate), web pages and time.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace nettest {

class ScriptServer {
public:
    // script: one of mailserver.py, webserver.py, timeserver.py.
    ScriptServer(const char* script, const QStringList& args);
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;
    // 0 when the server did not start.
    int port() const { return port_; }

private:
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// A certificate for 127.0.0.1 made by openssl once per test program.
struct Certificate {
    QString certFile;
    QString keyFile;
};
const Certificate& loopbackCertificate();

// A loopback port where nothing listens.
int closedPort();

// The test account of mailserver.py.
inline const QString kMailLogin = QStringLiteral("reporter");
inline const QString kMailPassword = QStringLiteral("pa55 word");

struct ReceivedMail {
    QByteArray content; // the message as the server got it
    QString from;
    QStringList recipients;
};

// mode: "secure" (STARTTLS and AUTH required), "implicit" (TLS from the first byte), "plain"
// (no STARTTLS), "silent", "hang-up", "mute-at-end", "mute-at-quit" (see mailserver.py).
class MailServer {
public:
    explicit MailServer(const char* mode);
    int port() const { return server_->port(); }
    std::vector<ReceivedMail> received() const;

private:
    QTemporaryDir outDir_;
    std::unique_ptr<ScriptServer> server_;
};

// mode: "page" (serves `page`), "missing", "empty", "huge", "silent".
class WebServer {
public:
    explicit WebServer(const char* mode, const QByteArray& page = {});
    int port() const { return server_->port(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<ScriptServer> server_;
};

// mode: "good" (the time `offsetSeconds` ahead, answered after `delaySeconds`), "silent", "garbage".
class TimeServer {
public:
    explicit TimeServer(const char* mode, double offsetSeconds = 0, double delaySeconds = 0);
    int port() const { return server_->port(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

private:
    std::unique_ptr<ScriptServer> server_;
};

} // namespace nettest
