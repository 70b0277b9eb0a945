#include "gui/runtime.h"

#include "gui/detail.h"
#include "gui/units.h"

#include "core/fileops.h"
#include "core/runfolder.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <map>
#include <thread>

namespace yz::gui {

namespace detail {
int& handlerDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace detail

namespace {

struct WindowType {
    WindowSpec spec;
    Binder bind;
};

std::map<QString, WindowType>& windowTypes()
{
    static std::map<QString, WindowType> t;
    return t;
}

Runtime* g_current = nullptr;

// Key codes as the windows' code knows them (Enter 13, Esc 27, letters and digits as ASCII).
int keyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
    }
}

// Key preview: the window sees each key press before the focused unit.
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !Runtime::active())
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        // Qt hands an ignored key on to the parents: treat the one press only once.
        if (e == last_ && lastReceiver_ && lastReceiver_ != w && w->isAncestorOf(lastReceiver_))
            return false;
        last_ = e;
        lastReceiver_ = w;
        Window* win = nullptr;
        for (Window* cand : Runtime::current().windows())
            if (cand->widget() == w->window()) {
                win = cand;
                break;
            }
        if (!win)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (win->has(Event::KeyDown)) {
            EventArgs a;
            a.code = keyCode(k->key());
            a.repeat = k->isAutoRepeat();
            a = win->fire(Event::KeyDown, a);
            if (a.veto)
                return true;
        }
        // What the window's own key routine left: Enter and Escape of a dialog window.
        return win->alive() && detail::dialogKey(*win, w, *k);
    }

private:
    const QEvent* last_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

// Both programs speak Chinese whatever the locale: Qt's own texts (standard dialogs, buttons,
// the player's and the browser's messages) from its Chinese catalogues, and the Chinese locale
// for what Qt writes by locale (the names of file types, paper sizes in millimetres).
void ensureTranslator()
{
    static QPointer<QCoreApplication> doneFor; // once per application object
    if (doneFor == QCoreApplication::instance())
        return;
    doneFor = QCoreApplication::instance();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // "qt" gathers the widgets' and the multimedia catalogues.
    for (const char* catalogue : {"qt", "qtwebengine"}) {
        auto* t = new QTranslator(qApp);
        if (t->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(t);
        else
            delete t;
    }
}

void ensureApplicationFont()
{
    static QPointer<QCoreApplication> doneFor; // once per application object
    if (doneFor == QCoreApplication::instance())
        return;
    doneFor = QCoreApplication::instance();
    QApplication::setFont(applicationFont());
    // The layouts count a window's menu bar inside its frame, so it never moves to a desktop's
    // global menu; asking the desktop whether it has one would also hold up the first window.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
}

} // namespace

QFont applicationFont()
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

std::vector<WindowSpec> registeredWindowTypes()
{
    std::vector<WindowSpec> out;
    for (const auto& [name, type] : windowTypes())
        out.push_back(type.spec);
    return out;
}

void registerWindowType(const WindowSpec& spec, Binder bind)
{
    windowTypes()[spec.name] = WindowType{spec, std::move(bind)};
}

bool isWindowTypeRegistered(const QString& name)
{
    return windowTypes().count(name) > 0;
}

Runtime::Runtime(RunOptions opts) : opts_(std::move(opts))
{
    opts_.services.completeWithReal();
    registerBuiltinUnitTypes();
}

Runtime::~Runtime()
{
    if (g_current == this)
        g_current = nullptr;
}

Runtime& Runtime::current()
{
    if (!g_current)
        qFatal("yz::gui: no program run in progress");
    return *g_current;
}

bool Runtime::active()
{
    return g_current != nullptr;
}

void Runtime::reportFault(const QString& what)
{
    faults_ << what;
    qWarning("yz::gui: %s", qPrintable(what));
}

Window* Runtime::window(const QString& name) const
{
    // The newest open instance: a modal load may open a second one over a non-modal one.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->alive() && (*it)->name() == name)
            return it->get();
    return nullptr;
}

std::vector<Window*> Runtime::windows() const
{
    std::vector<Window*> out;
    for (const auto& w : windows_)
        if (w->alive())
            out.push_back(w.get());
    return out;
}

Window* Runtime::loadWindow(const QString& name, bool modal)
{
    if (exiting_)
        return nullptr;
    auto it = windowTypes().find(name);
    if (it == windowTypes().end()) {
        reportFault(QStringLiteral("no window type %1").arg(name));
        return nullptr;
    }
    if (!modal) {
        if (Window* open = window(name)) {
            if (open->visible())
                open->activate();
            return open;
        }
    }
    const WindowType type = it->second; // a copy: the registry may change inside handlers
    detail::HandlerScope busy; // no closed window is freed while a load is on the stack
    QPointer<QWidget> caller = QApplication::activeWindow();
    windows_.push_back(std::make_unique<Window>(*this, type.spec));
    Window* w = windows_.back().get();
    w->setModal(modal);
    if (modal)
        w->widget()->setWindowModality(Qt::ApplicationModal);
    if (!start_)
        start_ = w;
    if (type.bind)
        type.bind(*w);
    w->setCreatedRan();
    w->fire(Event::Created);

    // Not hidden by its layout: show it unless the created handler already showed or hid it.
    if (w->alive() && !exiting_ && !type.spec.hidden && !w->widget()->testAttribute(Qt::WA_WState_ExplicitShowHide))
        w->setVisible(true);
    if (w->alive() && !exiting_ && (modal) && opts_.afterModalShown)
        opts_.afterModalShown(*w);

    if (!modal)
        return w->alive() ? w : nullptr;
    if (w->alive() && !exiting_) {
        QEventLoop loop;
        loops_.push_back(&loop);
        modalLoops_[w] = &loop;
        loop.exec();
        modalLoops_.erase(w);
        loops_.pop_back();
    }
    // The window below gets the focus back (its got-focus handler runs), as after any modal dialog.
    if (caller && caller->isVisible() && !exiting_)
        caller->activateWindow();
    return nullptr;
}

void Runtime::windowShownByProgram(Window& w)
{
    if (w.createdRan())
        w.fire(Event::Shown);
}

void Runtime::requestClose(Window& w)
{
    if (!w.alive())
        return;
    const EventArgs a = w.fire(Event::MayClose);
    if (!a.veto)
        destroyWindow(w);
}

void Runtime::destroyWindow(Window& w)
{
    if (!w.alive() || dying_.count(&w))
        return;
    dying_.insert(&w);
    w.fire(Event::WillBeDestroyed);
    finishDestroy(w);
    dying_.erase(&w);
    if (&w == start_)
        exitProgram(0);
    schedulePurge(0);
}

void Runtime::finishDestroy(Window& w)
{
    w.markDead();
    if (auto it = modalLoops_.find(&w); it != modalLoops_.end())
        it->second->quit();
    if (opts_.services.tray)
        opts_.services.tray->remove(w);
    for (const auto& u : w.units()) // a closed window's timers tick no more
        if (auto* t = dynamic_cast<TimerUnit*>(u.get()))
            t->setPeriod(0);
    if (QWidget* wid = w.widget()) {
        wid->hide();
        wid->setEnabled(false);
    }
}

void Runtime::schedulePurge(int delayMs)
{
    if (purgeScheduled_)
        return;
    purgeScheduled_ = true;
    QTimer::singleShot(delayMs, qApp, [this, token = runToken_] {
        if (Runtime::active() && &Runtime::current() == this && runToken_ == token) {
            purgeScheduled_ = false;
            purge(false);
        }
    });
}

void Runtime::purge(bool all)
{
    // A closed window stays in memory while any handler, load or nested loop might still hold it.
    if (!all && (detail::handlerDepth() > 0 || loops_.size() > 1)) {
        schedulePurge(500);
        return;
    }
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (!(*it)->alive() && !modalLoops_.count(it->get()))
            it = windows_.erase(it);
        else
            ++it;
    }
}

void Runtime::quitLoops()
{
    for (QEventLoop* l : loops_)
        l->exit(0);
}

void Runtime::exitProgram(int code)
{
    if (exiting_)
        return;
    exiting_ = true;
    exitCode_ = code;
    quitLoops();
}

void Runtime::destroyAll()
{
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        Window& w = **it;
        if (!w.alive() || dying_.count(&w))
            continue;
        dying_.insert(&w);
        w.fire(Event::WillBeDestroyed);
        finishDestroy(w);
        dying_.erase(&w);
    }
}

void Runtime::fireTray(Window& w, int code)
{
    if (!w.alive())
        return;
    EventArgs a;
    a.code = code;
    w.fire(Event::TrayEvent, a);
}

int Runtime::run(const QString& startWindow)
{
    if (g_current) {
        qWarning("yz::gui: a program run is already in progress");
        return -1;
    }
    g_current = this;
    static quint64 runs = 0;
    runToken_ = ++runs;
    ensureTranslator();
    ensureApplicationFont();
    // The font database is read on the side (it is shared and thread-safe): the first window's
    // text boxes need it to lay out their text before the window can show, and reading the
    // system's font configuration would otherwise come first.
    struct Joined {
        std::thread t;
        ~Joined()
        {
            if (t.joinable())
                t.join();
        }
    } fontDatabase{std::thread([] { (void)QFontDatabase::families(); })};
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    KeyPreviewFilter keys;
    qApp->installEventFilter(&keys);
    if (!opts_.runFolder.isEmpty())
        yz::setRunFolderOverride(opts_.runFolder);

    if (opts_.init)
        opts_.init();
    if (!exiting_) {
        start_ = nullptr;
        loadWindow(startWindow, false);
        if (!start_)
            exiting_ = true;
    }
    // An exit asked for during start-up (before the loop) must not enter the loop at all.
    if (!exiting_ && start_ && start_->alive()) {
        QEventLoop main;
        loops_.push_back(&main);
        if (opts_.afterStart)
            QTimer::singleShot(0, &main, [this] {
                if (!exiting_)
                    opts_.afterStart();
            });
        main.exec();
        loops_.pop_back();
    }
    exiting_ = true;
    destroyAll();
    if (opts_.exitRoutine && !exitRoutineRan_) {
        exitRoutineRan_ = true;
        opts_.exitRoutine();
    }
    purge(true);
    windows_.clear();
    qApp->removeEventFilter(&keys);
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    if (!opts_.runFolder.isEmpty())
        yz::setRunFolderOverride(QString());
    g_current = nullptr;
    return exitCode_;
}

int runProgram(const QString& startWindow, RunOptions opts)
{
    std::unique_ptr<QApplication> own;
    if (!qApp) {
        static int argc = 1;
        static char arg0[] = "yz";
        static char* argv[] = {arg0, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    }
    Runtime rt(std::move(opts));
    return rt.run(startWindow);
}

// ------------------------------------------------------------------ shorthands
Window* loadWindow(const QString& name, bool modal)
{
    return Runtime::current().loadWindow(name, modal);
}
void destroyWindow(Window& w)
{
    Runtime::current().destroyWindow(w);
}
Window* window(const QString& name)
{
    return Runtime::current().window(name);
}
void exitProgram(int code)
{
    Runtime::current().exitProgram(code);
}
bool exiting()
{
    return Runtime::current().exiting();
}
void registerExitRoutine(std::function<void()> fn)
{
    Runtime::current().registerExitRoutine(std::move(fn));
}
Services& services()
{
    return Runtime::current().services();
}

Answer messageBox(const QString& text, Buttons b, Icon i, std::optional<QString> title)
{
    Runtime& rt = Runtime::current();
    if (rt.exiting())
        return dismissAnswer(b);
    MessageRequest r;
    r.text = text;
    r.buttons = b;
    r.icon = i;
    r.title = title;
    r.shownTitle = title.value_or(rt.defaultTitle());
    return rt.services().messageBox->ask(r);
}

Answer messageBox(const QString& text, int flags, std::optional<QString> title)
{
    const DecodedFlags d = decodeMessageFlags(flags);
    return messageBox(text, d.buttons, d.icon, std::move(title));
}

std::optional<QStringList> showFileDialog(const FileDialogRequest& r)
{
    if (Runtime::current().exiting())
        return std::nullopt;
    return services().fileDialog->show(r);
}

QStringList multiFileOpenDialog(const QString& title, const QString& filter, const QString& folder)
{
    FileDialogRequest r;
    r.kind = DialogKind::MultiOpen;
    r.title = title;
    r.filter = filter;
    r.folder = folder;
    return showFileDialog(r).value_or(QStringList());
}

QString browseForFolder(const QString& title, const QString& folder)
{
    FileDialogRequest r;
    r.kind = DialogKind::Folder;
    r.title = title;
    r.folder = folder;
    const auto got = showFileDialog(r);
    return got && !got->isEmpty() ? got->first() : QString();
}

void popupMenu(Window& w, const QString& menuPath, bool asTray)
{
    if (MenuItem* m = w.menu(menuPath); m && m->isMenu())
        services().popup->popup(*m, asTray);
    else
        Runtime::current().reportFault(QStringLiteral("window %1 has no menu %2").arg(w.name(), menuPath));
}

void setTrayIcon(Window& w, const QIcon& icon, const QString& tooltip)
{
    if (icon.isNull())
        services().tray->remove(w);
    else
        services().tray->setIcon(w, icon, tooltip);
}

void setTrayIcon(Window& w, const QString& iconPath, const QString& tooltip)
{
    setTrayIcon(w, iconPath.isEmpty() ? QIcon() : QIcon(iconPath), tooltip);
}

void removeTrayIcon(Window& w)
{
    services().tray->remove(w);
}

bool startProgram(const QString& program, const QStringList& args, const QString& workDir)
{
    return services().process->startDetached(program, args, workDir);
}

QDateTime now()
{
    return services().clock->now();
}
QString nowText()
{
    return yz::dateTimeText(now());
}
int randomNumber(int lo, int hi)
{
    return services().clock->random(lo, hi);
}
int screenWidth()
{
    return services().screen->width();
}
int screenHeight()
{
    return services().screen->height();
}

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace yz::gui
