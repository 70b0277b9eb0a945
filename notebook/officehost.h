#pragma once
// The office-document unit as a unit of the run time: windows place it through their layout
// tables under the type "office", and routines reach the document behind it by unit name.
#include <QString>

namespace yz::gui {
class Window;
class Unit;
}
namespace yz::office {
class OfficeUnit;
}

namespace yz::notebook {

inline constexpr const char* kOfficeUnitType = "office";

// Makes the type known to the run time unless another part of the program has done so already.
// Must run before any window table that places an editor is built.
void registerOfficeUnitType();

// The document unit behind a unit of the type above (whoever registered it); null when the
// window or unit is gone or holds no document unit.
office::OfficeUnit* officeUnitOf(gui::Unit* unit);
office::OfficeUnit* officeUnitIn(gui::Window* window, const QString& unitName);

}  // namespace yz::notebook
