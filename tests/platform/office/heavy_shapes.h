#pragma once
// Documents whose layout once cost far more than their size: page-number fields spread over a
// long document, and words too long for any line. The heavy-document tests and the office
// benchmark build the same ones.
#include <QByteArray>
#include <QList>
#include <QString>

namespace yz::office::test {

// Ordinary text: words of two to nine letters and a space after each, `chars` characters.
QString ordinaryWords(int chars, quint32 seed);

// `fields` paragraphs of `chars` characters of ordinary words, each ending in a page-number field
// that shows "1" (as one copied from the first page would). With `typed` given, each paragraph
// ends in that number typed as plain black text instead, one number per paragraph.
QByteArray pageFieldsImage(int fields, int chars, const QList<int>& typed = {});

// One paragraph of `letters` letters without a break opportunity; with `inCell` it is the only
// text of a 1 x 1 table. With `words` the same number of characters is ordinary text instead.
QByteArray oneWordImage(int letters, bool inCell = false, bool words = false);

// The most letters a 1 x 1 table cell takes within the layout budget.
int lettersInOneCellAtTheBudget();

} // namespace yz::office::test
