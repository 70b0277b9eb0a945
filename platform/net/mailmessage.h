#pragma once
// One plain-text mail as the SMTP client sends it: UTF-8 throughout, the subject and a
// non-ASCII sender name as encoded words, the body in base64, every line ending in CR LF.
// Text typed by a user only ever reaches the body, which base64 keeps out of the header.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace yz::net {

struct MailMessage {
    QString subject;
    QString body; // any line ends; sent with CR LF
    QString to;
    QString cc; // empty: no copy
    QString fromAddress;
    QString fromName; // empty: the address alone
};

// A single bare address ("name@host"): no blanks, controls, brackets, quotes, commas or
// semicolons, one "@" with text on both sides. Settings give the addresses; this keeps them
// from carrying a second recipient or a header of their own.
bool isPlainAddress(const QString& address);

// The whole message, header and body, ready for the DATA phase. `messageIdToken` makes the
// Message-ID unique (the caller passes something random).
QByteArray composeMail(const MailMessage& m, const QDateTime& date, const QByteArray& messageIdToken);

// "=?UTF-8?B?...?=" words of at most 75 characters, joined by CR LF and a blank; pure ASCII
// printable text without "=?" comes back unchanged.
QByteArray encodeHeaderText(const QString& text);

// The body with every line end turned into CR LF.
QByteArray crlfLines(const QString& text);

} // namespace yz::net
