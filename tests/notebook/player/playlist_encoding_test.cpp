// Play-list files from elsewhere loaded through the player's 列表 menu: lists in UTF-16 behind a
// byte-order mark, lists whose lines are in different encodings, and lists past the caps.
#include "player_fixture.h"

#include "playlist.h"

#include "core/textcodec.h"

#include <QStringEncoder>
#include <vector>

namespace {

using namespace playertest;
using namespace yz::notebook;
using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::DialogKind;
using yz::gui::Icon;
using yz::gui::test::msg;

QByteArray utf16(QStringEncoder::Encoding e, const QString& text)
{
    // No byte-order mark is written here. littleEnd and bigEnd each put their own mark in front.
    QStringEncoder encoder(e);
    return encoder.encode(text);
}

QByteArray littleEnd(const QString& text)
{
    // The two mark bytes come before the text's little-endian code units.
    return "\xFF\xFE" + utf16(QStringEncoder::Utf16LE, text);
}

QByteArray bigEnd(const QString& text)
{
    return "\xFE\xFF" + utf16(QStringEncoder::Utf16BE, text);
}

QByteArray national(const QString& text)
{
    // GB18030 bytes with no mark, for lines in the national encoding.
    return yz::encodeGb18030(text);
}

// Loads `bytes` as a list file into the empty list; `said` is what the load tells (nothing
// when empty).
void load(const QByteArray& bytes, const std::function<void()>& check, const QString& said = QString())
{
    // Each load gets a fresh run, so the list starts empty and entries() holds only what the file
    // gave.
    PlayerRun r;
    const QString file = r.runFolder() + QStringLiteral("/pley/l.pey");
    writeFile(file, bytes);
    // The 打开 item's open dialog returns the file just written under pley.
    r.harness().fileDialog(peyDialog(r, DialogKind::Open), file);
    if (!said.isEmpty())
        r.harness().answer(msg(said, Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        chooseFromListMenu(h, w, "打开");
        // The check runs inside run(), after the load, while this run's list still exists.
        check();
    });
}

struct EncodingCase {
    const char* what;
    QByteArray bytes;
    QStringList loaded;
};

TEST(PlayListEncodings, UnicodeListsAndLinesOfEitherEncodingLoadAsWritten)
{
    const QString song = QStringLiteral("D:\\音乐\\当我遇上你.mp3");
    const std::vector<EncodingCase> cases = {
        {"UTF-16, little end first", littleEnd(QStringLiteral("/m/甲.mp3\r\n") + song + "\r\n"),
            {QStringLiteral("/m/甲.mp3"), song}},
        {"UTF-16, big end first, LF only", bigEnd(QStringLiteral("/m/甲.mp3\n/m/b.wav")),
            {QStringLiteral("/m/甲.mp3"), "/m/b.wav"}},
        // "上" is 0A 4E: its line-feed byte is no line end.
        {"UTF-16 with a line-feed byte inside a character", littleEnd(QStringLiteral("/m/上.mp3\r\n/m/下.mp3\r\n")),
            {QStringLiteral("/m/上.mp3"), QStringLiteral("/m/下.mp3")}},
        {"UTF-16 stops at the first empty line", littleEnd("/m/a.mp3\r\n\r\n/m/b.mp3\r\n"), {"/m/a.mp3"}},
        {"half a surrogate pair in UTF-16", QByteArray("\xFF\xFE/\0m\0/\0\0\xDF.\0m\0p\0\x33\0", 18),
            {QStringLiteral("/m/\uFFFD.mp3")}},
        {"a national line among UTF-8 lines",
            QStringLiteral("/m/甲.mp3\r\n").toUtf8() + national(song + "\r\n")
                + QStringLiteral("/m/乙.wav\r\n").toUtf8(),
            {QStringLiteral("/m/甲.mp3"), song, QStringLiteral("/m/乙.wav")}},
        {"a UTF-8 mark before a national line", "\xEF\xBB\xBF" + national(song + "\r\n") + "/m/b.wav\r\n",
            {song, "/m/b.wav"}},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case compares the whole list, so both extra and missing entries fail.
        load(c.bytes, [&] { EXPECT_EQ(entries(), c.loaded); });
    }
}

struct CapCase {
    const char* what;
    QByteArray bytes;
    int loaded;
    QString last; // the last entry loaded
    bool said; // the load tells that the list was cut
};

// `n` lines of `width` characters (line end included), numbered, from `first` on.
QString numberedLines(int n, int width, int first = 0)
{
    QString out;
    out.reserve(qsizetype(n) * width);
    for (int i = first; i < first + n; ++i)
        out += QStringLiteral("/m/%1.mp3\r\n").arg(i, width - 9, 10, QLatin1Char('0'));
    return out;
}

QString numberedEntry(int i, int width)
{
    // The same text as line i of numberedLines without its line end, which is what the load leaves
    // in the list.
    return QStringLiteral("/m/%1.mp3").arg(i, width - 9, 10, QLatin1Char('0'));
}

TEST(PlayListEncodings, AListCutAtACapSaysSo)
{
    const int bytesPerLine = 100;
    // Two lines more than fit, so the file is surely past the cap. Were the cap 10000, this would
    // be 102 lines, of which 100 would load.
    const int pastByteCap = int(kPlayListFileCap / bytesPerLine) + 2;
    // In UTF-16 each 100-character line takes 200 bytes, and the 2-byte mark counts against the
    // cap. Were the cap 10000, (10000 - 2) / 200 would give 49 whole lines.
    const int wholeUtf16 = int((kPlayListFileCap - 2) / (2 * bytesPerLine));
    const std::vector<CapCase> cases = {
        {"as many entries as the cap: all, and nothing said", numberedLines(kPlayListCountCap, 16).toUtf8(),
            kPlayListCountCap, numberedEntry(kPlayListCountCap - 1, 16), false},
        {"one more", numberedLines(kPlayListCountCap + 1, 16).toUtf8(), kPlayListCountCap,
            numberedEntry(kPlayListCountCap - 1, 16), true},
        {"past the byte cap: its whole lines", numberedLines(pastByteCap, bytesPerLine).toUtf8(),
            int(kPlayListFileCap / bytesPerLine), numberedEntry(int(kPlayListFileCap / bytesPerLine) - 1, bytesPerLine),
            true},
        {"UTF-16 past the byte cap: its whole lines", littleEnd(numberedLines(wholeUtf16 + 2, bytesPerLine)),
            wholeUtf16, numberedEntry(wholeUtf16 - 1, bytesPerLine), true},
        {"past the byte cap, ended by an empty line before it",
            "/m/a.mp3\r\n\r\n" + numberedLines(pastByteCap, bytesPerLine).toUtf8(), 1, "/m/a.mp3", false},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The message names the number of entries actually added, the same count checked below.
        const QString said = c.said ? QStringLiteral("列表文件过大，只添加了前%1个文件").arg(c.loaded) : QString();
        load(
            c.bytes,
            [&] {
                EXPECT_EQ(playListCount(), c.loaded);
                // The last entry shows where the cut fell: the final whole line inside the cap,
                // never a partial one.
                EXPECT_EQ(playListText(playListCount() - 1), c.last);
            },
            said);
    }
}

} // namespace
