#pragma once
// MainWindow's two editor units and the editor objects fetched from the first one.
#include "gui/spec.h"
#include "gui/unit.h"
#include "office/objects.h"

#include <memory>

namespace yz::gui {
class Window;
}

namespace yz::notebook {

// The editor unit: hosts one document of the office component. A unit hidden by its layout
// keeps a document without a view (the last-saved copy).
class EditorUnit : public gui::Unit {
public:
    EditorUnit(gui::Window& w, const gui::UnitSpec& s);
    ~EditorUnit() override;
    office::OfficeUnit& office() const { return *office_; }

private:
    std::unique_ptr<office::OfficeUnit> office_;
};

// The editor objects of 办公组件1, fetched when MainWindow is created. They stay valid for the
// whole run: a new, loaded or closed document replaces what lies beneath them.
extern office::OfficeDocument gDocumentObject;
extern office::OfficeSelection gSelectionObject;
extern office::OfficeTable gTableObject;

// The layout entry of an editor unit (geometry is the caller's).
gui::UnitSpec editorUnitSpec(const QString& name);

// The office unit of a window's editor unit, or null.
office::OfficeUnit* editorOf(gui::Window& w, const QString& unitName);

// MainWindow created and logged in: fetch the editor objects, set the start-up background
// picture and take the first last-saved copy.
void attachEditorAtStart(gui::Window& main);

}  // namespace yz::notebook
