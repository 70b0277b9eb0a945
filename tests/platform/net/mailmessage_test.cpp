// The mail as it goes out: encoded words, CR LF lines, base64 body, plain addresses only.
#include "net/mailmessage.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using namespace yz::net;

QByteArray headerValue(const QByteArray& mail, const QByteArray& name)
{
    const QByteArray head = mail.left(mail.indexOf("\r\n\r\n") + 2);
    const qsizetype at = head.indexOf("\r\n" + name + ": ") >= 0 ? head.indexOf("\r\n" + name + ": ") + 2
                                                                 : (head.startsWith(name + ": ") ? 0 : -1);
    if (at < 0)
        return {};
    QByteArray value;
    qsizetype line = at + name.size() + 2;
    for (;;) { // unfolds continuation lines
        const qsizetype end = head.indexOf("\r\n", line);
        value += head.mid(line, end - line);
        if (end + 2 >= head.size() || head.at(end + 2) != ' ')
            break;
        line = end + 2;
    }
    return value;
}

// Decodes "=?UTF-8?B?...?=" words (separated by blanks) back to text.
QString decodeWords(const QByteArray& value)
{
    QString out;
    for (const QByteArray& word : value.split(' ')) {
        if (word.startsWith("=?UTF-8?B?") && word.endsWith("?="))
            out += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
        else
            out += QString::fromLatin1(word);
    }
    return out;
}

TEST(MailMessage, HeaderTextsRoundTripWithinTheLineLimit)
{
    const struct {
        const char* name;
        QString text;
        bool encoded;
    } cases[] = {
        {"ascii stays", QStringLiteral("Plain subject"), false},
        {"chinese", QStringLiteral("砚舟记事伴侣软件程序BUG"), true},
        {"long chinese", QString(40, QChar(0x4e2d)) + QStringLiteral("尾"), true},
        {"surrogate pair kept whole",
            QString(14, QChar(0x4e2d)) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("x"), true},
        {"looks encoded", QStringLiteral("=?UTF-8?B?eA==?="), true},
        {"control character", QStringLiteral("a\r\nBcc: x@y"), true},
    };
    for (const auto& c : cases) {
        const QByteArray v = encodeHeaderText(c.text);
        EXPECT_EQ(v.startsWith("=?UTF-8?B?"), c.encoded) << c.name;
        for (const QByteArray& line : v.split('\n'))
            EXPECT_LE(line.size(), 76) << c.name;
        EXPECT_FALSE(v.contains("\r\nB")) << c.name; // never a line that starts a header
        EXPECT_EQ(c.encoded ? decodeWords(QByteArray(v).replace("\r\n", "")) : QString::fromLatin1(v), c.text)
            << c.name;
    }
}

TEST(MailMessage, TypedTextOnlyReachesTheBody)
{
    MailMessage m;
    m.subject = QStringLiteral("砚舟记事伴侣软件程序BUG");
    m.body = QStringLiteral("line one\nBcc: victim@example.com\r\n.\r\nQUIT\r\n姓名：张三");
    m.to = QStringLiteral("to@example.com");
    m.cc = QStringLiteral("cc@example.com");
    m.fromAddress = m.fromName = QStringLiteral("from@example.com");
    const QByteArray mail = composeMail(m, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()), "tok");

    const QByteArray head = mail.left(mail.indexOf("\r\n\r\n"));
    EXPECT_FALSE(head.contains("Bcc")) << head.constData();
    EXPECT_FALSE(head.contains("victim"));
    EXPECT_EQ(headerValue(mail, "From"), QByteArray("\"from@example.com\" <from@example.com>"));
    EXPECT_EQ(headerValue(mail, "To"), QByteArray("<to@example.com>"));
    EXPECT_EQ(headerValue(mail, "Cc"), QByteArray("<cc@example.com>"));
    EXPECT_EQ(decodeWords(headerValue(mail, "Subject")), m.subject);
    EXPECT_EQ(headerValue(mail, "Content-Type"), QByteArray("text/plain; charset=UTF-8"));
    EXPECT_EQ(headerValue(mail, "Message-ID"), QByteArray("<tok@example.com>"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} 2026 \\d{2}:\\d{2}:05 [+-]\\d{4}$"))
            .match(QString::fromLatin1(headerValue(mail, "Date")))
            .hasMatch())
        << headerValue(mail, "Date").constData();

    // Every line of the whole message ends in CR LF, and the body decodes to the text with CR LF.
    EXPECT_TRUE(mail.endsWith("\r\n"));
    EXPECT_EQ(mail.count('\n'), mail.count("\r\n"));
    const QByteArray body = QByteArray::fromBase64(mail.mid(mail.indexOf("\r\n\r\n") + 4).replace("\r\n", ""));
    EXPECT_EQ(body, QStringLiteral("line one\r\nBcc: victim@example.com\r\n.\r\nQUIT\r\n姓名：张三").toUtf8());
}

TEST(MailMessage, OnlySinglePlainAddressesPass)
{
    const struct {
        const char* address;
        bool plain;
    } cases[] = {
        {"a@b.c", true},
        {"first.last+tag@sub.example.org", true},
        {"", false},
        {"no-at-sign", false},
        {"@b.c", false},
        {"a@", false},
        {"a@b@c", false},
        {"a@b.c, d@e.f", false},
        {"a@b.c;d@e.f", false},
        {"Name <a@b.c>", false},
        {"a@b.c\r\nBcc: d@e.f", false},
        {"a b@c.d", false},
        {"\"q\"@b.c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
    EXPECT_FALSE(isPlainAddress(QStringLiteral("名字@例子.中国")));
}

TEST(MailMessage, LineEndsBecomeCrLf)
{
    const struct {
        QString in;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("a\nb"), "a\r\nb"},
        {QStringLiteral("a\r\nb"), "a\r\nb"},
        {QStringLiteral("a\rb"), "a\r\nb"},
        {QStringLiteral("a\n\r\n\rb\n"), "a\r\n\r\n\r\nb\r\n"},
        {QStringLiteral("中文"), "\xe4\xb8\xad\xe6\x96\x87"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crlfLines(c.in), c.out);
}

} // namespace
