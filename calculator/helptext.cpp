#include "calculator/helptext.h"

#include "gui/helpviewer.h"

namespace yz::calc {

QString textViewerProgram()
{
    return QStringLiteral("xdg-open");
}

void showTextInNotepad(const QString& text)
{
    yz::gui::showHelpText(text, textViewerProgram());
}

} // namespace yz::calc
