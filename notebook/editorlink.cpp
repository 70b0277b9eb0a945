#include "editorlink.h"

#include "gui/unit.h"
#include "gui/window.h"

namespace yz::notebook {

namespace {
// The editor unit's type, as the office component registers it with the run time.
const QString kEditorType = QStringLiteral("office");
}

gui::UnitSpec editorUnitSpec(const QString& name) {
    gui::UnitSpec u;
    u.name = name;
    // Until the office component is linked in, an empty transparent label holds the place.
    u.type = gui::isUnitTypeRegistered(kEditorType) ? kEditorType : QString::fromUtf8(gui::unit_types::TransparentLabel);
    return u;
}

void attachEditorAtStart(gui::Window& main) {
    (void)main;
}

}  // namespace yz::notebook
