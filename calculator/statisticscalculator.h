#pragma once
// The statistics group's calculation class: nine summary values for every row of the data
// array, as the text the result box shows.
#include "calculator/calcglobals.h"

#include <QString>

namespace yz::numeric {
struct StatisticsSummary;
}

namespace yz::calc {

class StatisticsCalculator {
public:
    // "" when the library refuses the data (no element, a value that is not finite).
    QString summarizeRows(const DoubleArray& data) const;

private:
    // The library's engine handle; the summary needs no state, so it stays 0.
    long long engineCell_ = 0;
};

// Nine blocks, one per summary value, each a label line and one line per row; an empty line
// between blocks; every line ends with CR LF. The fourth block holds the median ("中值:").
QString statisticsResultText(const yz::numeric::StatisticsSummary& s);

} // namespace yz::calc
