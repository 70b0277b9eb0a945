#include "gui/detail.h"
#include "gui/layout.h"
#include "gui/window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <map>

namespace yz::gui::detail {

// Qt's own exclusivity joins every radio of one parent widget and knows nothing of the layout
// table; an explicit group per container states the rule instead of relying on it. An exclusive
// QButtonGroup still emits clicked for a press on the radio already checked, which routines
// that act on "the radio of the current operation" rely on.
void groupRadiosByContainer(Window& w)
{
    std::map<QWidget*, QButtonGroup*> groups;
    for (const auto& u : w.units()) {
        if (u->type() != QLatin1String(unit_types::Radio))
            continue;
        auto* radio = qobject_cast<QAbstractButton*>(u->widget());
        if (!radio)
            continue;
        QWidget* container = radio->parentWidget();
        if (!container)
            continue;
        QButtonGroup*& group = groups[container];
        if (!group) {
            // Owned by its container, so it lives exactly as long as the radios it holds.
            group = new QButtonGroup(container);
            group->setExclusive(true);
        }
        group->addButton(radio);
    }
}

} // namespace yz::gui::detail
