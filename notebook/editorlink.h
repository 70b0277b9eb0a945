#pragma once
// MainWindow's two editor units and the editor objects fetched from the first one.
#include "gui/spec.h"

namespace yz::gui {
class Window;
}

namespace yz::notebook {

// The layout entry of an editor unit (geometry is the caller's).
gui::UnitSpec editorUnitSpec(const QString& name);

// MainWindow created and logged in: fetch the editor objects, set the start-up background
// picture and take the first last-saved copy.
void attachEditorAtStart(gui::Window& main);

}  // namespace yz::notebook
