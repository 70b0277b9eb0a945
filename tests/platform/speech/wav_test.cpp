// The WAV header, the rate mapping and the cutting of texts into pieces.
#include "speech/engine.h"
#include "speech/textsegments.h"
#include "speech/wavfile.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace yz::speech;

TEST(WavHeader, WrittenFieldsReadBack)
{
    // Asks for a header at 22050 Hz announcing 1000 data bytes. The header alone must be exactly
    // kWavHeaderBytes long, and appending the 1000 bytes gives a file whose size matches what the
    // header says.
    QByteArray file = wavHeader(22050, 1000);
    ASSERT_EQ(file.size(), kWavHeaderBytes);
    file.append(QByteArray(1000, '\x01'));
    const auto info = readWavInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 22050u);
    // Mono 16-bit samples take 2 bytes each, so byteRate is 22050 × 2 = 44100 and blockAlign is 2.
    EXPECT_EQ(info->byteRate, 44100u);
    EXPECT_EQ(info->blockAlign, 2);
    EXPECT_EQ(info->bitsPerSample, 16);
    // The RIFF size counts everything after its own 8-byte id and size fields, which is the whole
    // file less 8.
    EXPECT_EQ(info->riffBytes, quint32(file.size() - 8));
    EXPECT_EQ(info->dataBytes, 1000u);
    EXPECT_EQ(info->dataOffset, kWavHeaderBytes);
}

// Each case starts from a valid header with no data and breaks it in one way. Every case must make
// readWavInfo return an empty result, and the case name is printed if one does not.
TEST(WavHeader, ForeignOrCutBytesAreRefused)
{
    const QByteArray good = wavHeader(16000, 0);
    QByteArray notPcm = good;
    // Byte 20 holds the audio format code; the first test reads it back as 1.
    notPcm[20] = 3; // IEEE float
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not RIFF", QByteArray("RIFX") + good.mid(4)},
        {"not WAVE", good.left(8) + "AVI " + good.mid(12)},
        {"cut in the format chunk", good.left(30)},
        {"no data chunk", good.left(36)},
        {"not PCM", notPcm},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readWavInfo(c.bytes)) << c.what;
}

// Rates -11 and 99 give the same words per minute as -10 and 10, so rates outside that range land
// on its ends. The loop checks that each of the 20 steps from -10 to 10 gives a larger value.
TEST(Rate, EndsAndMiddleAndStrictlyRising)
{
    const struct {
        int rate, wpm;
    } cases[] = {{-10, 80}, {-4, 137}, {0, 175}, {1, 203}, {10, 450}, {-11, 80}, {99, 450}};
    for (const auto& c : cases)
        EXPECT_EQ(wordsPerMinute(c.rate), c.wpm) << c.rate;
    for (int r = -10; r < 10; ++r)
        EXPECT_LT(wordsPerMinute(r), wordsPerMinute(r + 1)) << r;
}

// Decodes each UTF-8 piece and concatenates them, so the pieces can be compared with the text they
// were cut from.
QString joined(const std::vector<QByteArray>& pieces)
{
    QString all;
    for (const QByteArray& p : pieces)
        all += QString::fromUtf8(p);
    return all;
}

TEST(Segments, CutAtSentenceEndsAndKeepEveryCharacter)
{
    const QString longRun = QString(1000, QChar(0x4E00)); // no break anywhere
    // The four UTF-8 bytes decode to one character that takes two UTF-16 units, at indexes 299 and
    // 300, so it sits where a cut could fall between its halves.
    const QString emoji = QString(299, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("bc");
    const struct {
        const char* what;
        QString text;
        std::size_t pieces;
    } cases[] = {
        {"empty", QString(), 0},
        {"blanks and line ends", QStringLiteral("  \r\n \t\n"), 0},
        {"two Chinese sentences", QStringLiteral("你好。世界！"), 2},
        {"English sentences", QStringLiteral("One. Two? Three"), 3},
        {"a point inside a number", QStringLiteral("pi is 3.14 here"), 1},
        {"lines", QStringLiteral("a\nb\n\nc"), 3},
        {"a long run without breaks", longRun, 4},
        {"a pair of surrogates at the cut", emoji, 2},
    };
    for (const auto& c : cases) {
        const auto pieces = splitIntoSegments(c.text);
        EXPECT_EQ(pieces.size(), c.pieces) << c.what;
        // Blanks and line ends may be dropped at cuts, so whitespace is stripped from both sides
        // before comparing; every other character must come back, in order.
        QString kept = c.text;
        kept.remove(QRegularExpression(QStringLiteral("\\s")));
        QString got = joined(pieces);
        got.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_EQ(got, kept) << c.what;
        for (const QByteArray& p : pieces) {
            // A piece may hold at most one UTF-16 unit more than kMaxSegmentChars. A half pair
            // split off by a cut would turn into U+FFFD after the UTF-8 round trip.
            EXPECT_LE(QString::fromUtf8(p).size(), kMaxSegmentChars + 1) << c.what;
            EXPECT_FALSE(QString::fromUtf8(p).contains(QChar::ReplacementCharacter)) << c.what;
        }
    }
}

// The text is 200 words, each followed by a blank, with no sentence ends. Every piece but the last
// must end at a blank, so no word is split across pieces.
TEST(Segments, LongTextWithoutSentenceEndsCutsAtBlanks)
{
    QString words;
    for (int i = 0; i < 200; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    for (const QByteArray& p : splitIntoSegments(words)) {
        EXPECT_TRUE(p.endsWith(' ') || p == splitIntoSegments(words).back()) << p.constData();
    }
}

} // namespace
