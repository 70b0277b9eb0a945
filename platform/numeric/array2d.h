#pragma once

#include <cstddef>
#include <vector>

namespace yz::numeric {

// A two-dimensional array of doubles stored row by row. Indices here are
// 0-based; the windows count rows and columns from 1 and subtract one at the
// boundary. An array with no element (rows or cols 0) is "empty", which is
// also how a failed matrix operation answers.
struct Array2D {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<double> values; // rows * cols elements, row by row

    Array2D() = default;
    Array2D(std::size_t r, std::size_t c, double fill = 0.0) : rows(r), cols(c), values(r * c, fill) { }

    bool empty() const { return rows == 0 || cols == 0; }
    double& at(std::size_t r, std::size_t c) { return values[r * cols + c]; }
    double at(std::size_t r, std::size_t c) const { return values[r * cols + c]; }
    // True when the element count matches the shape (and the shape does not
    // overflow); every operation checks this first, so an inconsistent array
    // is a failure and never a bad read.
    bool consistent() const
    {
        if (rows != 0 && cols > values.max_size() / rows)
            return false;
        return values.size() == rows * cols;
    }

    friend bool operator==(const Array2D&, const Array2D&) = default;
};

} // namespace yz::numeric
