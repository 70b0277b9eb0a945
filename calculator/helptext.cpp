/*
 * Supplies the help-text helpers: the viewer command, display of a text through the shared help
 * viewer, and assembly of indented lines.
 */
#include "calculator/helptext.h"

#include <QStringList>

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

QString helpTextFromLines(std::initializer_list<std::pair<int, const char*>> lines)
{
    QStringList out;
    // Each line gets its count of leading blanks; e.g. {2, "a"} becomes "  a".
    for (const auto& [blanks, text] : lines)
        out << QString(blanks, QLatin1Char(' ')) + QString::fromUtf8(text);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace yz::calc
