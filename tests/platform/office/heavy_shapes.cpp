/*
 * Builds, from fixed seeds, the documents that load slowly for their size: pseudo-random words,
 * paragraphs that end in page-number fields or in typed numbers, and one long unbroken word, alone
 * or in a 1 x 1 table. Each builder fills a fresh OfficeUnit and returns its canonical bytes. For
 * the same arguments the result is the same within one build.
 */
#include "heavy_shapes.h"

#include "office/document.h"
#include "office/layout_cost.h"

#include <QTextCursor>
#include <QTextTable>
#include <random>

namespace yz::office::test {

// The result is exactly `chars` long when `chars` is positive, and it ends in a space, because
// letters stop at chars - 1 to leave room for it. Zero or less gives an empty string.
QString ordinaryWords(int chars, quint32 seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> letter('a', 'z'), length(2, 9);
    QString s;
    s.reserve(chars);
    while (s.size() < chars) {
        for (int n = length(rng); n > 0 && s.size() < chars - 1; --n)
            s.append(QChar(letter(rng)));
        s.append(QLatin1Char(' '));
    }
    return s;
}

// Paragraph i is seeded with i, so a field image and its typed twin hold the same words. A short
// `typed` list gives 0 for missing entries, since QList::value defaults. `plain` is taken before
// any insertion, so all text shares the body's starting format.
QByteArray pageFieldsImage(int fields, int chars, const QList<int>& typed)
{
    OfficeUnit u(false);
    QTextCursor c(u.body());
    const QTextCharFormat plain = c.charFormat();
    QTextCharFormat black = plain;
    black.setForeground(QColor(Qt::black));
    for (int i = 0; i < fields; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(ordinaryWords(chars, quint32(i)), plain);
        if (typed.isEmpty())
            c.insertText(QStringLiteral("1"), pageFieldFormat(plain));
        else
            c.insertText(QString::number(typed.value(i)), black);
    }
    return u.canonicalBytes();
}

QByteArray oneWordImage(int letters, bool inCell, bool words)
{
    OfficeUnit u(false);
    QTextCursor c(u.body());
    // The cursor moves into the table's only cell, so the text becomes the cell's paragraph, and
    // the table is followed by the document's empty last block.
    if (inCell)
        c = c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
    c.insertText(words ? ordinaryWords(letters, 1) : QString(letters, QLatin1Char('a')));
    return u.canonicalBytes();
}

int lettersInOneCellAtTheBudget()
{
    // The cell's own work, and its paragraph's letters with the paragraph's end.
    return int(kMaxLayoutWork - 1 * kCellWork - 1);
}

} // namespace yz::office::test
