#include "gui/helpviewer.h"

#include "gui/runtime.h"
#include "gui/units.h"

#include "core/desktopapps.h"
#include "core/fileops.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>
#include <memory>

namespace yz::gui {

namespace {

const QString kViewer = QLatin1String(TextViewerWindowName);

void ensureViewerType()
{
    if (isWindowTypeRegistered(kViewer))
        return;
    WindowSpec s;
    s.name = kViewer;
    s.width = 560;
    s.height = 420;
    s.hidden = true; // shown once its owner, title and place are set
    s.escapeCloses = true;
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

Window* runWindowOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (Window* w : Runtime::current().windows())
        if (w->widget() == widget->window())
            return w;
    return nullptr;
}

// The window the user works in now: the innermost modal window (no other takes input), else
// the active one, else the start-up window; never the text window itself.
Window* windowInUse()
{
    for (const QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (Window* w = runWindowOf(candidate); w && w->name() != kViewer && w->visible())
            return w;
    Window* start = Runtime::current().startWindow();
    return start && start->alive() && start->visible() ? start : nullptr;
}

void showInViewerWindow(const QString& text, const QString& title, const QWidget* asker)
{
    ensureViewerType();
    // Over the window that asked, unless it has gone or a modal window came over it meanwhile
    // (the text window must not open where input cannot reach it).
    Window* owner = runWindowOf(asker);
    if (!owner || !owner->visible() || owner->blocked() || owner->name() == kViewer)
        owner = windowInUse();
    Window* w = window(kViewer);
    if (!w)
        w = loadWindow(kViewer, false);
    if (!w)
        return;
    const QWindow* ownerHandle = owner ? owner->widget()->windowHandle() : nullptr;
    const QWindow* handle = w->widget()->windowHandle();
    const bool place = !w->visible() || !handle || handle->transientParent() != ownerHandle;
    QString shownTitle = title;
    if (shownTitle.isEmpty())
        shownTitle = (owner ? owner->caption() : QString()) + QStringLiteral("帮助");
    w->setCaption(shownTitle);
    w->unit(QStringLiteral("text")).setText(text);
    w->setOwner(owner);
    if (place) {
        w->centreOver(owner); // before the show, so it does not flash at another place
        w->setVisible(true);
        w->centreOver(owner); // the frame is known once shown
    }
    w->activate();
}

// A viewer takes a moment to show its window, which it may hand to one already running: until
// the viewer has ended, another program's window has taken the input, or the time the desktops
// give their own launch feedback has passed, the pointer says that something is on its way.
class StartingPointer : public QObject {
public:
    explicit StartingPointer(QWidget* window) : QObject(window)
    {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                deleteLater();
        });
        timer_ = services().clock->createTimer([this] { deleteLater(); });
        timer_->start(kLaunchFeedbackMs);
    }
    ~StartingPointer() override { QGuiApplication::restoreOverrideCursor(); }

private:
    static constexpr int kLaunchFeedbackMs = 5000;
    std::unique_ptr<TimerHandle> timer_;
};

// xdg-open with nothing named for plain text tries every fallback it knows (a browser, a
// terminal one) for seconds before it gives up; the desktop's own lists answer at once.
bool desktopHasNoViewer(const QString& program)
{
    return QFileInfo(program).fileName() == QLatin1String("xdg-open")
        && !yz::desktopNamesApplicationFor(QStringLiteral("text/plain"));
}

} // namespace

HelpShowResult showHelpText(const QString& text, const QString& command, const QString& title)
{
    HelpShowResult res;
    const Window* asking = windowInUse();
    const QPointer<QWidget> asker = asking ? asking->widget() : nullptr;
    // A fresh file made exclusively in the temp folder, left in place for the viewer.
    res.file = yz::writeExclusiveTempFile(QStringLiteral("yzhelp"), QStringLiteral(".txt"), text.toUtf8());
    const QString program = command.trimmed().isEmpty() ? QStringLiteral("xdg-open") : command.trimmed();
    // A viewer that starts and then fails (xdg-open with no handler for text exits non-zero)
    // would leave the user with nothing: its end is watched without waiting for it.
    if (!res.file.isEmpty() && !desktopHasNoViewer(program)) {
        const quint64 run = Runtime::current().runId();
        // Gone with the window that asked at the latest.
        const auto starting = std::make_shared<QPointer<StartingPointer>>(asker ? new StartingPointer(asker) : nullptr);
        res.external = services().process->startWatched(
            program, {res.file}, QDir::tempPath(), [text, title, asker, run, starting](bool endedWell) {
                delete starting->data();
                if (!endedWell && Runtime::active() && Runtime::current().runId() == run && !exiting())
                    showInViewerWindow(text, title, asker);
            });
        if (!res.external)
            delete starting->data();
    }
    if (!res.external)
        showInViewerWindow(text, title, asker);
    return res;
}

} // namespace yz::gui
