#include "speech/textsegments.h"

namespace yz::speech {

namespace {

bool endsSentence(QChar c)
{
    static const QString marks = QStringLiteral("。！？；!?;\n");
    return marks.contains(c);
}

// A place to cut a piece that has no sentence end: after a pause mark or a blank.
bool softBreak(QChar c)
{
    static const QString marks = QStringLiteral("，、：,:");
    return c.isSpace() || marks.contains(c);
}

void keep(std::vector<QByteArray>& out, QStringView piece)
{
    if (piece.trimmed().isEmpty())
        return;
    out.push_back(piece.toUtf8());
}

} // namespace

std::vector<QByteArray> splitIntoSegments(const QString& text)
{
    std::vector<QByteArray> out;
    const QStringView all(text);
    qsizetype start = 0;
    qsizetype lastSoft = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        // A "." inside a number or a name ("3.14", "a.b") ends nothing.
        const bool dotEnds = c == QLatin1Char('.') && (i + 1 == all.size() || all[i + 1].isSpace());
        if (endsSentence(c) || dotEnds) {
            keep(out, all.mid(start, i + 1 - start));
            start = i + 1;
            lastSoft = -1;
            continue;
        }
        if (softBreak(c))
            lastSoft = i;
        if (i + 1 - start >= kMaxSegmentChars) {
            // Never split a surrogate pair.
            qsizetype cut = lastSoft >= start ? lastSoft + 1 : i + 1;
            if (cut < all.size() && all[cut].isLowSurrogate())
                ++cut;
            keep(out, all.mid(start, cut - start));
            start = cut;
            lastSoft = -1;
        }
    }
    if (start < all.size())
        keep(out, all.mid(start));
    return out;
}

} // namespace yz::speech
