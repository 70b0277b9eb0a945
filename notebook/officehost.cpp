#include "officehost.h"

#include "gui/unit.h"
#include "gui/window.h"
#include "office/editor.h"
#include "office/unit.h"

#include <memory>

namespace yz::notebook {

namespace {

// Hosts one document unit with its editing view; the view is the unit's widget, so hiding the
// unit hides the editor while the document stays readable and writable.
class OfficeHostUnit : public gui::Unit {
public:
    OfficeHostUnit(gui::Window& w, const gui::UnitSpec& s) : gui::Unit(w, s), doc_(std::make_unique<office::OfficeUnit>(true)) {
        setWidget(doc_->view());
    }
    ~OfficeHostUnit() override = default;
    office::OfficeUnit* document() const { return doc_.get(); }

private:
    std::unique_ptr<office::OfficeUnit> doc_;
};

}  // namespace

void registerOfficeUnitType() {
    const QString type = QString::fromUtf8(kOfficeUnitType);
    if (gui::isUnitTypeRegistered(type)) return;
    gui::registerUnitType(type, [](gui::Window& w, const gui::UnitSpec& s) -> std::unique_ptr<gui::Unit> {
        return std::make_unique<OfficeHostUnit>(w, s);
    });
}

office::OfficeUnit* officeUnitOf(gui::Unit* unit) {
    if (!unit || !unit->window().alive()) return nullptr;
    if (auto* host = dynamic_cast<OfficeHostUnit*>(unit)) return host->document();
    // A host made elsewhere: its editing view (or the document unit itself) hangs under the widget.
    QWidget* w = unit->widget();
    if (!w) return nullptr;
    if (auto* view = qobject_cast<office::OfficeEditor*>(w)) return view->unit();
    if (auto* view = w->findChild<office::OfficeEditor*>()) return view->unit();
    return w->findChild<office::OfficeUnit*>();
}

office::OfficeUnit* officeUnitIn(gui::Window* window, const QString& unitName) {
    if (!window || !window->alive()) return nullptr;
    return officeUnitOf(window->findUnit(unitName));
}

}  // namespace yz::notebook
