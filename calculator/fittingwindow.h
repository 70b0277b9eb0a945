#pragma once
// ExpressionFittingWindow: opened modally by the calculator's "算式解析" and "曲线拟合" launchers.
#include <QString>

namespace yz::gui {
struct WindowSpec;
}

namespace yz::calc {

const yz::gui::WindowSpec& expressionFittingWindowSpec();
// The text behind the window's "?".
QString expressionFittingHelpText();

} // namespace yz::calc
