#pragma once
// Where lines break. Qt ends a line at a word boundary where it can and breaks a word only when
// the word alone is wider than the line, as word processors do; but to find that out it measures
// the rest of the word again for every line the word fills. A word of n letters on lines of m
// letters so costs it about n * n / 2m steps beside the n an ordinary text of that size costs: a
// pasted token of a million letters took minutes to lay out, in the body or in a table cell.
// Qt's only other rule, breaking anywhere, costs what ordinary text costs, but holds for a whole
// document. So a document whose long words would cost the word rule more than kMaxLongWordWork
// breaks its lines anywhere (its long words as before, its other lines now inside words too);
// every other document keeps breaking at words.

#include <QTextOption>
#include <QtGlobal>

class QTextBlock;
class QTextDocument;

namespace yz::office {

// About 50 ms of Qt's line breaking on a shared machine, for each layout of the document.
inline constexpr qint64 kMaxLongWordWork = 4000000;

// The steps a block's words too long for a line cost the word rule beyond their letters. Lines
// of the body are taken to hold 64 letters, lines in a table cell (which may be narrow) one.
qint64 longWordWork(const QTextBlock& block);

// The work of every block of a document, each kept with its block so that a change needs only
// its own blocks counted again.
qint64 countLongWords(QTextDocument* doc);
// After a change of `removed` characters by `added` at `from` (QTextDocument::contentsChange),
// given the document's work before it: the work now.
qint64 recountLongWords(QTextDocument* doc, int from, int removed, int added, qint64 before);

inline QTextOption::WrapMode wrapModeFor(qint64 longWordWork)
{
    return longWordWork > kMaxLongWordWork ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}
// Sets the document's wrap mode when it differs (which lays the document out again).
void setWrapMode(QTextDocument* doc, QTextOption::WrapMode mode);
// Counts a document that is laid out as it is (a copy for the pages, a header) and sets its mode.
void chooseLineBreaking(QTextDocument* doc);

} // namespace yz::office
