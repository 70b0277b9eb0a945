/*
 * Builds the bytes of one plain-text mail for SMTP. composeMail writes the header lines (date, a
 * Message-ID on the sender's domain, From, To, an optional Cc, the encoded subject and the MIME
 * fields), then the body, turned into CR LF lines by crlfLines, base64-encoded and cut into lines
 * of 76. encodeHeaderText keeps printable ASCII as it is and otherwise makes UTF-8 encoded words.
 */
#include "net/mailmessage.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace yz::net {

namespace {

bool isPrintableAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// RFC 5322 date in English whatever the locale.
QByteArray mailDate(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    // offsetFromUtc is in seconds: for UTC-5:30 it is -19800, offsetMin is -330, and the zone
    // reads "-0530".
    const int offsetMin = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offsetMin < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offsetMin) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offsetMin) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString d = at < 0 ? QString() : address.mid(at + 1);
    // "x@host" gives "host"; no "@", or nothing after it, gives "localhost".
    return d.isEmpty() ? QByteArrayLiteral("localhost") : d.toLatin1();
}

} // namespace

bool isPlainAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254 || !isPrintableAscii(address))
        return false;
    for (QChar c : address)
        if (QStringLiteral(" <>\"(),;:[]\\").contains(c))
            return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // The single "@" needs text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" fail.
    return at > 0 && at == address.lastIndexOf(QLatin1Char('@')) && at < address.size() - 1;
}

QByteArray encodeHeaderText(const QString& text)
{
    // Text holding "=?" is encoded too, since a reader would otherwise take it for the start of an
    // encoded word.
    if (isPrintableAscii(text) && !text.contains(QStringLiteral("=?")))
        return text.toLatin1();
    // 45 bytes of UTF-8 give 60 base64 characters: with "=?UTF-8?B?" and "?=" a word stays
    // within 75. A character is never split between two words.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken whole, so a character outside the BMP stays four bytes in one
        // word; 20 CJK characters of 3 bytes each give 15 in a first word of 45 bytes and 5 in a
        // second.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray piece = text.mid(i, len).toUtf8();
        i += len - 1;
        if (chunk.size() + piece.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += piece;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& w : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray crlfLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The order matters: CR LF first becomes LF so it is not doubled, a lone CR then becomes LF,
    // and only then does each LF become CR LF.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

QByteArray composeMail(const MailMessage& m, const QDateTime& date, const QByteArray& messageIdToken)
{
    QByteArray from;
    // In the quoted form the name is a plain address, which holds no quote or backslash, so it
    // needs no escaping.
    if (m.fromName.isEmpty())
        from = "<" + m.fromAddress.toLatin1() + ">";
    else if (isPlainAddress(m.fromName)) // the usual case here: the name is the address
        from = "\"" + m.fromName.toLatin1() + "\" <" + m.fromAddress.toLatin1() + ">";
    else
        from = encodeHeaderText(m.fromName) + " <" + m.fromAddress.toLatin1() + ">";

    QByteArray mail;
    mail += "Date: " + mailDate(date) + "\r\n";
    mail += "Message-ID: <" + messageIdToken + "@" + domainOf(m.fromAddress) + ">\r\n";
    mail += "From: " + from + "\r\n";
    mail += "To: <" + m.to.toLatin1() + ">\r\n";
    if (!m.cc.isEmpty())
        mail += "Cc: <" + m.cc.toLatin1() + ">\r\n";
    mail += "Subject: " + encodeHeaderText(m.subject) + "\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n";
    mail += "\r\n";
    const QByteArray body = crlfLines(m.body).toBase64();
    // A 100-byte body gives 136 base64 characters, sent as lines of 76 and 60.
    for (qsizetype i = 0; i < body.size(); i += 76)
        mail += body.mid(i, 76) + "\r\n";
    return mail;
}

} // namespace yz::net
