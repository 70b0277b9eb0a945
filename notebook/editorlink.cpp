#include "editorlink.h"

#include "globals.h"

#include "core/runfolder.h"
#include "gui/window.h"

namespace yz::notebook {

office::OfficeDocument gDocumentObject;
office::OfficeSelection gSelectionObject;
office::OfficeTable gTableObject;

namespace {
const QString kEditorType = QStringLiteral("notebookEditor");

void registerEditorType() {
    if (gui::isUnitTypeRegistered(kEditorType)) return;
    gui::registerUnitType(kEditorType, [](gui::Window& w, const gui::UnitSpec& s) -> std::unique_ptr<gui::Unit> {
        return std::make_unique<EditorUnit>(w, s);
    });
    // The references start empty with every run and are let go by its clean-up.
    addGlobalsStep({QStringLiteral("editor objects"),
                    [] {
                        gSelectionObject = {};
                        gTableObject = {};
                        gDocumentObject = {};
                    },
                    [] {
                        gSelectionObject = {};
                        gTableObject = {};
                        gDocumentObject = {};
                    }});
}
}  // namespace

EditorUnit::EditorUnit(gui::Window& w, const gui::UnitSpec& s)
    : Unit(w, s), office_(std::make_unique<office::OfficeUnit>(s.props.value(QStringLiteral("visible"), true).toBool())) {
    if (office_->view()) setWidget(office_->view());
}

EditorUnit::~EditorUnit() = default;

gui::UnitSpec editorUnitSpec(const QString& name) {
    registerEditorType();
    gui::UnitSpec u;
    u.name = name;
    u.type = kEditorType;
    return u;
}

office::OfficeUnit* editorOf(gui::Window& w, const QString& unitName) {
    auto* u = w.unitAs<EditorUnit>(unitName);
    return u ? &u->office() : nullptr;
}

void attachEditorAtStart(gui::Window& main) {
    office::OfficeUnit* editor = editorOf(main, QStringLiteral("办公组件1"));
    office::OfficeUnit* copy = editorOf(main, QStringLiteral("办公组件2"));
    if (!editor) return;
    gDocumentObject = office::OfficeDocument(editor);
    gSelectionObject = office::OfficeSelection(editor);
    gTableObject = office::OfficeTable(editor);
    // A missing picture leaves the page plain; nothing is reported.
    gDocumentObject.setBackgroundPicture(runPath(QStringLiteral("\\yzlib\\bgimg\\3.bmp")), 1);
    if (copy) copy->loadDocumentBytes(editor->documentBytes());
}

}  // namespace yz::notebook
