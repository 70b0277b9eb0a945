#include "calculator/helptext.h"

#include "core/fileops.h"
#include "gui/runtime.h"

#include <QPlainTextEdit>

namespace yz::calc {

QString textViewerProgram()
{
    return QStringLiteral("xdg-open");
}

namespace {
void showInOwnWindow(const QString& text)
{
    auto* view = new QPlainTextEdit;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setReadOnly(true);
    view->setPlainText(text);
    view->setWindowTitle(QStringLiteral("砚舟科学型计算器"));
    view->resize(560, 320);
    view->show();
}
}  // namespace

void showTextInNotepad(const QString& text)
{
    const QString path = yz::writeExclusiveTempFile(QStringLiteral("yzcounter-help-"), QStringLiteral(".txt"),
                                                    text.toUtf8());
    if (!path.isEmpty() && yz::gui::startProgram(textViewerProgram(), {path}, QString()))
        return;
    showInOwnWindow(text);
}

}  // namespace yz::calc
