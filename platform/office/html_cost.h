#pragma once
// What an HTML part of a document (a version 1 body, a header or a footer) will cost to lay out
// (layout_cost.h), read from its tags before Qt imports it. Qt's import of a large table or list
// costs more than laying it out: a thousand by a thousand cells took over a minute and a
// gigabyte, a list of 200,000 items a quarter of an hour, before any budget could be checked.
//
// The count follows the elements as Qt's parser nests them: a close tag ends the nearest open
// element of its name and everything in it (tables and lists too), a cell or row outside any
// table makes a table of its own, a paragraph or list item ends one just before it. Every row
// counts as wide as the widest, spans included, and each place no cell covers as an empty cell.
// For the HTML Qt writes (all that the editor saves) it is never below what Qt builds, and exact
// but for the line break of an empty paragraph. Markup that Qt has to repair is counted by the
// same rules, on the dearer side where Qt's repair is known (cells outside rows, tables right in
// tables, nameless tags, items outside lists); what such markup still builds past the budget is
// refused by the check of the imported document.

#include "office/layout_cost.h"

#include <QStringView>

namespace yz::office {

// Header and footer are laid out again for every page drawn: together they get a sixteenth of
// the budget (a list of a thousand items, a table of some nine hundred cells).
inline constexpr qint64 kMaxBandWork = kMaxLayoutWork / 16;

// Counting stops once the work is past `stopAbove`.
LayoutCost htmlLayoutCost(QStringView html, qint64 stopAbove = kMaxLayoutWork);

} // namespace yz::office
