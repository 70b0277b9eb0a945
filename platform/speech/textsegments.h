#pragma once
// A text cut into the pieces the synthesis worker speaks one at a time. Short pieces let two
// engines take turns on the one worker, let a stop take effect soon, and bring the first sound
// out quickly; cuts fall at sentence ends where there are any.
#include <QByteArray>
#include <QString>
#include <vector>

namespace yz::speech {

// Longest piece in characters when no sentence end comes sooner.
inline constexpr int kMaxSegmentChars = 300;

// UTF-8 pieces in reading order; pieces of nothing but blanks are left out, so a blank text
// gives none. Joined together they hold every other character of the text in order.
std::vector<QByteArray> splitIntoSegments(const QString& text);

} // namespace yz::speech
