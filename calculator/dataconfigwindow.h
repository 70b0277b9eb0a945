#pragma once
// DataConfigWindow: edits the two settings of the settings file and, once both are written,
// makes them the values in use.
#include <QString>

namespace yz::gui {
struct WindowSpec;
}

namespace yz::calc {

const yz::gui::WindowSpec& dataConfigWindowSpec();

// The limit of both settings; the file may hold any text, the window writes no more than this.
inline constexpr double kMaxSettingValue = 50;

} // namespace yz::calc
