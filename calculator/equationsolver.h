#pragma once
// The equations group's calculation class: solves A s = x and writes the solution, the inverse
// and the determinant as the text the result box shows.
#include "calculator/calcglobals.h"

#include <QString>
#include <vector>

namespace yz::calc {

class EquationSolver {
public:
    // The vector's length, raised to 2 and capped at 50, sizes the solution and the inverse, so
    // a vector whose length is not A's order (also an empty one) is a failed solve: "".
    QString solveEquations(const DoubleArray& a, const std::vector<double>& x) const;
};

// "x变量解：" with one line per solution value, an empty line, "x变量系数逆阵：" with one line per
// inverse row (each value followed by two blanks) and an empty line after each row, then
// "x矩阵行列式：" with the determinant. Lines end with CR LF. The rows carry no numbers: a
// number glued in front of a row would read as part of its first value.
QString equationsResultText(const std::vector<double>& solution, const DoubleArray& inverse, double determinant);

} // namespace yz::calc
