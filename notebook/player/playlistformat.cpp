// Play-list files: the entries one per line, ended by CR LF, nothing else. We write UTF-8;
// lists from elsewhere may be in the Chinese national encoding (the old program's), or in
// UTF-16 behind a byte-order mark (what some editors save as "Unicode").
#include "playlistformat.h"

#include "core/textcodec.h"

#include <QStringDecoder>

namespace yz::notebook {

namespace {

// Control characters cannot be in a name the player was given by a dialog or a search; a line
// holding them is binary noise.
bool isEntryLine(const QString& line)
{
    if (line.size() > kPlayListEntryCap)
        return false;
    for (QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// The lines of a UTF-16 list (its mark already taken off), without their line ends.
QStringList utf16Lines(const QByteArray& bytes, QStringDecoder::Encoding encoding)
{
    // A second mark is text: the file's own is gone.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // The decoder passes half a surrogate pair on as it is; such a text names no file and would
    // not survive a save. It becomes the replacement character, as bytes that decode to nothing do.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// The lines of a list in UTF-8 or GB18030, each decoded on its own: a list that gained a line
// in the other encoding keeps its UTF-8 lines as they are.
QStringList byteLines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QList<QByteArray> raw = bytes.split('\n');
    QStringList lines;
    lines.reserve(raw.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // The national-encoding lines are decoded in one go: no character of it holds a line feed
    // byte, so they split apart again exactly.
    QList<qsizetype> national;
    QByteArray nationalBytes;
    for (QByteArray line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (isValidUtf8(line)) {
            lines << QString(utf8.decode(line));
            continue;
        }
        if (!national.isEmpty())
            nationalBytes += '\n';
        nationalBytes += line;
        national << lines.size();
        lines << QString();
    }
    if (national.isEmpty())
        return lines;
    const QStringList decoded = decodeGb18030(nationalBytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < national.size(); ++i)
        lines[national[i]] = decoded.size() == national.size() ? decoded[i] : decodeGb18030(raw[national[i]]);
    return lines;
}

} // namespace

QStringList parsePlayList(const QByteArray& bytes, bool truncated, bool* cut)
{
    QStringList lines;
    if (bytes.startsWith("\xFF\xFE"))
        lines = utf16Lines(bytes.mid(2), QStringDecoder::Utf16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        lines = utf16Lines(bytes.mid(2), QStringDecoder::Utf16BE);
    else
        lines = byteLines(bytes);
    // The head of a longer file ends inside a line: that line is not whole.
    if (truncated)
        lines.removeLast();
    QStringList entries;
    bool lost = truncated;
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            lost = false; // the list ends here, before anything left unread
            break;
        }
        if (!isEntryLine(line))
            continue;
        if (entries.size() >= kPlayListCountCap) {
            lost = true;
            break;
        }
        entries << line;
    }
    if (cut)
        *cut = lost;
    return entries;
}

bool formatPlayList(const QStringList& entries, QByteArray* bytes)
{
    bytes->clear();
    qsizetype size = 0;
    for (const QString& e : entries)
        size += e.size() * 3 + 2;
    bytes->reserve(size + 3);
    // The reader drops a byte-order mark at the start of a file: a first entry beginning with
    // U+FEFF would lose it, so it goes behind a mark of the file's own.
    if (!entries.isEmpty() && entries.front().startsWith(QChar(0xFEFF)))
        bytes->append("\xEF\xBB\xBF", 3);
    for (const QString& e : entries) {
        if (e.contains(QLatin1Char('\n')) || e.contains(QLatin1Char('\r')))
            return false;
        bytes->append(e.toUtf8());
        bytes->append("\r\n", 2);
    }
    return true;
}

} // namespace yz::notebook
