#pragma once
// MatrixWindow: sums, products, transposes and inverses of two typed matrices, and the
// scalar product of a matrix filled element by element through a pair of lists.
#include <QString>

namespace yz::gui {
struct WindowSpec;
}

namespace yz::calc {

const yz::gui::WindowSpec& matrixWindowSpec();

// The text behind the window's "?".
QString matrixHelpText();

// 创建 refuses a dimension past this (as it refuses 0): the row list and the array stay small
// enough to fill at once.
inline constexpr int kMaxScalarDimension = 500;

} // namespace yz::calc
