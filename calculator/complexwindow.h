#pragma once
// ComplexWindow: sum, difference, product, quotient and power of two complex operands, and
// the length and polar angle of one.
#include <QString>

namespace yz::gui {
struct WindowSpec;
}

namespace yz::calc {

const yz::gui::WindowSpec& complexWindowSpec();

// The text behind the window's "?".
QString complexHelpText();

} // namespace yz::calc
