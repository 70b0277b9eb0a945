#pragma once
// The mail report's SMTP client. The password never leaves this client but towards the server,
// and only inside TLS: STARTTLS is required (or TLS from the first byte, by setting), the server's
// certificate and name are checked, and a server that offers neither fails the connect.
// Error texts are Chinese, as the window shows them: they name what failed (with the server's
// reply code where it gave one), never the account's secrets.
#include "net/mailmessage.h"

#include <QString>

#include <optional>

namespace yz::net {

enum class MailSecurity { StartTls, Tls };

struct SmtpAccount {
    QString host;
    int port = 25;
    MailSecurity security = MailSecurity::StartTls;
    QString login;
    QString password;
    QString caFile; // empty: the system's certificate store
};

// Each bounds one step whole, the closing of its connection included: the connect, then the
// send (which connects again), so a server that stops answering cannot hold the window longer.
// Once a step's work is done (logged in; the mail taken), closing its connection gets closingMs
// at most: a server that never answers QUIT holds no successful step for long.
struct SmtpTimeouts {
    int connectMs = 15000;
    int transferMs = 120000;
    int closingMs = 3000;
};

// "starttls" (or empty) and "tls"; anything else is nullopt.
std::optional<MailSecurity> mailSecurityFromText(const QString& text);

class SmtpClient {
public:
    explicit SmtpClient(SmtpTimeouts timeouts = {}) : timeouts_(timeouts) { }

    // Greeting, EHLO, TLS and login against the server; blocks until done or timed out. A host,
    // login or password that is missing fails at once.
    bool connect(const SmtpAccount& account);
    // Sends one message over a connection of its own (the login is repeated); blocks. "" when
    // the server accepted the mail, else what went wrong. Without a successful connect, fails.
    QString sendMail(const MailMessage& message);
    // Forgets the connection; harmless when there is none.
    void disconnect();

    bool connected() const { return connected_; }
    // What made the last connect fail ("" after a success).
    const QString& connectError() const { return connectError_; }

private:
    SmtpTimeouts timeouts_;
    SmtpAccount account_;
    bool connected_ = false;
    QString connectError_;
};

} // namespace yz::net
