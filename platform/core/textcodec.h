#pragma once
// Texts read from files the user or an older version of the programs wrote. We write UTF-8;
// files from elsewhere may be in the Chinese national encoding, which GB18030 covers.
#include <QByteArray>
#include <QString>

namespace yz {

// UTF-8 (a leading byte-order mark is dropped) when the bytes are valid UTF-8, else GB18030.
// Bytes that are valid in neither become U+FFFD; nothing is ever dropped silently.
QString decodeText(const QByteArray& bytes);

bool isValidUtf8(const QByteArray& bytes);
QString decodeGb18030(const QByteArray& bytes);
QByteArray encodeGb18030(const QString& text);

// Reads a whole text file with decodeText. Files larger than maxBytes are refused (ok = false),
// as are missing or unreadable ones; the result is then empty.
QString readTextFile(const QString& path, bool* ok = nullptr, qint64 maxBytes = 16 * 1024 * 1024);

} // namespace yz
