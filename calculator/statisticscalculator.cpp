/*
 * Turns the statistics library's summary of every row into display text. summarizeRows runs the
 * summary on the given data array and, when it succeeds, statisticsResultText writes the nine
 * value vectors in a fixed order.
 */
#include "calculator/statisticscalculator.h"

#include "core/numtext.h"
#include "numeric/statistics.h"

#include <utility>

namespace yz::calc {

QString StatisticsCalculator::summarizeRows(const DoubleArray& data) const
{
    // The library leaves its operand as it is, so the program-wide array needs no copy.
    yz::numeric::StatisticsSummary summary;
    if (!yz::numeric::statisticsSummarize(data, summary))
        return QString();
    return statisticsResultText(summary);
}

QString statisticsResultText(const yz::numeric::StatisticsSummary& s)
{
    const std::pair<const char*, const std::vector<double>*> blocks[] = {
        {"最小值:", &s.minimum},
        {"最大值:", &s.maximum},
        {"范围值:", &s.range},
        {"中值:", &s.median},
        {"平均值:", &s.mean},
        {"方差值:", &s.variance},
        {"标准偏差值:", &s.standardDeviation},
        {"标准误差值:", &s.standardError},
        {"众数值:", &s.mode},
    };
    const QString lineEnd = QStringLiteral("\r\n");
    QString t;
    bool first = true;
    // For example, two rows give "最小值:\r\n1\r\n4\r\n\r\n最大值:…". The extra CR LF before each later
    // label makes the empty line, and the text ends with CR LF.
    for (const auto& [label, values] : blocks) {
        if (!first)
            t += lineEnd;
        first = false;
        t += QString::fromUtf8(label) + lineEnd;
        for (double v : *values)
            t += yz::numberToQText(v) + lineEnd;
    }
    return t;
}

} // namespace yz::calc
