#include "office/line_breaks.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace yz::office {

namespace {

// A word no longer than this costs about what ordinary text costs: it fits on a line of the body,
// or fills a line or two (a narrow table cell's lines are bounded by the layout budget).
constexpr qsizetype kLongWord = 100;
constexpr qint64 kBodyLineLetters = 64;

bool plainLetter(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// Lines may break between any two Han ideographs.
bool ideograph(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x4dbf) || (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff);
}

// Qt's layout takes Hangul for letters of words broken only at spaces, where the Unicode rules
// (and so the boundary finder) may break between any two syllables.
bool hangul(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x11ff) || (u >= 0x3130 && u <= 0x318f) || (u >= 0xa960 && u <= 0xa97f)
        || (u >= 0xac00 && u <= 0xd7ff);
}

// The sum of the squared lengths of the long runs without a break opportunity in text[from, to).
qint64 longRunSquares(const QString& text, qsizetype from, qsizetype to)
{
    // Plain letters and digits alone never break.
    if (std::all_of(text.cbegin() + from, text.cbegin() + to, plainLetter))
        return qint64(to - from) * (to - from);
    QTextBoundaryFinder f(QTextBoundaryFinder::Line, text.constData() + from, to - from);
    qint64 squares = 0;
    qsizetype start = 0;
    for (qsizetype p = f.toNextBoundary(); p > 0; p = f.toNextBoundary()) {
        const qsizetype at = from + p;
        if (at < to && (hangul(text[at - 1]) || hangul(text[at])) && !text[at - 1].isSpace())
            continue;
        if (p - start > kLongWord)
            squares += qint64(p - start) * (p - start);
        start = p;
    }
    return squares;
}

// A block's work, kept with the block where it is not 0 (Qt would write a user state into the
// document's HTML).
struct BlockWork : QTextBlockUserData {
    explicit BlockWork(qint64 w) : work(w) { }
    qint64 work;
};

qint64 keptWork(const QTextBlock& b)
{
    const auto* kept = static_cast<const BlockWork*>(b.userData());
    return kept ? kept->work : 0;
}

// Counts the block again and keeps its work; true when that changed.
bool keepWork(QTextBlock b)
{
    const qint64 work = longWordWork(b);
    if (work == keptWork(b))
        return false;
    b.setUserData(work ? new BlockWork(work) : nullptr);
    return true;
}

} // namespace

qint64 longWordWork(const QTextBlock& block)
{
    if (block.length() <= kLongWord + 1)
        return 0;
    const QString text = block.text();
    const qsizetype n = text.size();
    // A space between two plain letters or digits, and the gap between two ideographs, are break
    // opportunities whatever stands around them; only the stretches between such gaps that are
    // long enough to hold a long word go through the full rules.
    qint64 squares = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        qsizetype next; // where the stretch after the gap at i starts
        if (i == n)
            next = n;
        else if (text[i] == QLatin1Char(' ') && i > 0 && i + 1 < n && plainLetter(text[i - 1])
            && plainLetter(text[i + 1]))
            next = i + 1;
        else if (i > 0 && ideograph(text[i - 1]) && ideograph(text[i]))
            next = i;
        else
            continue;
        if (i - start > kLongWord)
            squares += longRunSquares(text, start, i);
        start = next;
    }
    if (squares == 0)
        return 0;
    const bool inTable = QTextCursor(block).currentTable() != nullptr;
    return squares / (inTable ? 2 : 2 * kBodyLineLetters);
}

qint64 countLongWords(QTextDocument* doc)
{
    qint64 work = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        keepWork(b);
        work += keptWork(b);
    }
    return work;
}

qint64 recountLongWords(QTextDocument* doc, int from, int removed, int added, qint64 before)
{
    bool changed = false;
    const QTextBlock last = doc->findBlock(from + added);
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        changed = keepWork(b) || changed;
        if (b == last)
            break;
    }
    // Blocks taken out took their work with them: the sum is taken again.
    if (!changed && (removed == 0 || before == 0))
        return before;
    qint64 work = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        work += keptWork(b);
    return work;
}

void setWrapMode(QTextDocument* doc, QTextOption::WrapMode mode)
{
    QTextOption o = doc->defaultTextOption();
    if (o.wrapMode() == mode)
        return;
    o.setWrapMode(mode);
    doc->setDefaultTextOption(o);
}

void chooseLineBreaking(QTextDocument* doc)
{
    setWrapMode(doc, wrapModeFor(countLongWords(doc)));
}

} // namespace yz::office
