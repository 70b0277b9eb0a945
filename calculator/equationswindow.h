#pragma once
// The equations-and-statistics window: simultaneous linear equations from three value lists,
// and summary statistics of a program-wide array filled element by element.
#include "gui/layout.h"

#include <QString>

namespace yz::calc {

const yz::gui::WindowSpec& equationsStatisticsWindowSpec();
// The "?" text: GBK-sized 1029 bytes, 22 lines each ending with CR LF.
QString equationsStatisticsHelpText();

// The texts the window shows in its message boxes.
QString listFullMessage();
QString unequalColumnsMessage();
QString zeroDimensionMessage();
// The result box's note while nothing is computed yet.
QString equationsNoteText();

// The largest statistics array 创  建 accepts; bigger ones are refused like a 0. Each row and
// each row's values are listed one item each, so a dimension is capped on its own too: a list
// of 10^5 items fills in about half a second.
inline constexpr double kMaxStatElements = 1'000'000;
inline constexpr double kMaxStatDimension = 100'000;

} // namespace yz::calc
