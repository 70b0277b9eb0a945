#include "officehost.h"

#include "editorlink.h"

#include "gui/window.h"

namespace yz::notebook {

office::OfficeUnit* officeUnitIn(gui::Window* window, const QString& unitName) {
    if (!window || !window->alive()) return nullptr;
    return editorOf(*window, unitName);
}

}  // namespace yz::notebook
