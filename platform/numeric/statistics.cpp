#include "numeric/statistics.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "numeric/matrix.h"

namespace yz::numeric {

bool statisticsSummarize(const Array2D& data, StatisticsSummary& summary)
{
    if (data.empty() || !data.consistent() || !detail::allFinite(data.values))
        return false;
    try {
        const std::size_t r = data.rows, c = data.cols;
        StatisticsSummary s;
        for (auto* v : {&s.minimum, &s.maximum, &s.range, &s.median, &s.mean, &s.variance, &s.standardDeviation,
                 &s.standardError, &s.mode})
            v->assign(r, 0.0);
        std::vector<double> row(c);
        for (std::size_t i = 0; i < r; ++i) {
            std::copy_n(data.values.begin() + static_cast<std::ptrdiff_t>(i * c), c, row.begin());
            std::sort(row.begin(), row.end());
            const double n = static_cast<double>(c);
            double sum = 0.0;
            for (double v : row)
                sum += v;
            const double mean = sum / n;
            double ss = 0.0;
            for (double v : row)
                ss += (v - mean) * (v - mean);
            const double variance = c > 1 ? ss / (n - 1.0) : 0.0;
            const double sd = std::sqrt(variance);
            double mode = row[0];
            std::size_t best = 0;
            for (std::size_t j = 0; j < c;) {
                std::size_t k = j;
                while (k < c && row[k] == row[j])
                    ++k;
                if (k - j > best) {
                    best = k - j;
                    mode = row[j];
                }
                j = k;
            }
            s.minimum[i] = row.front();
            s.maximum[i] = row.back();
            s.range[i] = row.back() - row.front();
            s.median[i] = c % 2 ? row[c / 2] : row[c / 2 - 1] / 2 + row[c / 2] / 2;
            s.mean[i] = mean;
            s.variance[i] = variance;
            s.standardDeviation[i] = sd;
            s.standardError[i] = sd / std::sqrt(n);
            s.mode[i] = mode;
        }
        for (auto* v : {&s.minimum, &s.maximum, &s.range, &s.median, &s.mean, &s.variance, &s.standardDeviation,
                 &s.standardError, &s.mode}) {
            if (!detail::allFinite(*v))
                return false;
            for (double& x : *v)
                x += 0.0;
        }
        summary = std::move(s);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace yz::numeric
