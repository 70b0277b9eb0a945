#include "gui/helpviewer.h"

#include "gui/runtime.h"
#include "gui/units.h"

#include "core/fileops.h"

#include <QDir>

namespace yz::gui {

namespace {

void ensureViewerType()
{
    if (isWindowTypeRegistered(QLatin1String(TextViewerWindowName)))
        return;
    WindowSpec s;
    s.name = QLatin1String(TextViewerWindowName);
    s.left = 80;
    s.top = 80;
    s.width = 560;
    s.height = 420;
    UnitSpec e;
    e.name = QStringLiteral("text");
    e.type = QLatin1String(unit_types::EditBox);
    e.width = 560;
    e.height = 420;
    e.props = {{"multiLine", true}, {"readOnly", true}, {"vScroll", true}};
    s.units.push_back(e);
    registerWindowType(s, [](Window& w) {
        // The unit keeps the window's client size.
        w.on(
            Event::SizeChanged, [&w] { w.unit(QStringLiteral("text")).move(0, 0, w.clientWidth(), w.clientHeight()); });
    });
}

void showInViewerWindow(const QString& text)
{
    ensureViewerType();
    if (Window* w = loadWindow(QLatin1String(TextViewerWindowName), false)) {
        w->unit(QStringLiteral("text")).setText(text);
        w->activate();
    }
}

} // namespace

HelpShowResult showHelpText(const QString& text, const QString& command)
{
    HelpShowResult res;
    // A fresh file made exclusively in the temp folder, left in place for the viewer.
    res.file = yz::writeExclusiveTempFile(QStringLiteral("yzhelp"), QStringLiteral(".txt"), text.toUtf8());
    const QString program = command.trimmed().isEmpty() ? QStringLiteral("xdg-open") : command.trimmed();
    // A viewer that starts and then fails (xdg-open with no handler for text exits non-zero)
    // would leave the user with nothing: its end is watched without waiting for it.
    if (!res.file.isEmpty()) {
        const quint64 run = Runtime::current().runId();
        res.external =
            services().process->startWatched(program, {res.file}, QDir::tempPath(), [text, run](bool endedWell) {
                if (!endedWell && Runtime::active() && Runtime::current().runId() == run && !exiting())
                    showInViewerWindow(text);
            });
    }
    if (!res.external)
        showInViewerWindow(text);
    return res;
}

} // namespace yz::gui
