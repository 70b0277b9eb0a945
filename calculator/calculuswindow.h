#pragma once
// The calculus window: integration of a sample list or of the engine's integrand, and the
// first-order differential equation; every outcome is text in its result box.
#include "gui/layout.h"

#include <QString>

namespace yz::calc {

const yz::gui::WindowSpec& calculusWindowSpec();
// The "?" text: GBK-sized 1564 bytes, 51 lines separated by CR LF, none after the last.
QString calculusHelpText();

} // namespace yz::calc
