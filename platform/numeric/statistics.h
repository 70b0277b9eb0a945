#pragma once

// Summary statistics, one result per row of a data array.

#include <vector>

#include "numeric/array2d.h"

namespace yz::numeric {

// The nine outputs, in the order the calculator lists them. For a row of c
// values:
//   minimum, maximum; range = maximum - minimum;
//   median (middle value of the sorted row; mean of the two middle values
//     for even c);
//   mean;
//   variance: the sample variance, divisor c - 1; 0 when c = 1;
//   standardDeviation = sqrt(variance);
//   standardError = standardDeviation / sqrt(c);
//   mode: the value that occurs most often (exact equality); among equally
//     frequent values the smallest, so a row of distinct values gives its
//     minimum.
struct StatisticsSummary {
    std::vector<double> minimum;
    std::vector<double> maximum;
    std::vector<double> range;
    std::vector<double> median;
    std::vector<double> mean;
    std::vector<double> variance;
    std::vector<double> standardDeviation;
    std::vector<double> standardError;
    std::vector<double> mode;
};

// Fails (summary left unchanged) for an empty or inconsistent array, a
// non-finite value, or a non-finite result.
bool statisticsSummarize(const Array2D& data, StatisticsSummary& summary);

} // namespace yz::numeric
