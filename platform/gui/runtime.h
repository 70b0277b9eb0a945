#pragma once
// The run time of one program run: registered window types, open windows, modal loops,
// the exit, and the services. A program run is runProgram(); it returns the exit code.

#include "gui/layout.h"
#include "gui/services.h"
#include "gui/window.h"

#include <QFont>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QEventLoop;

namespace yz::gui {

using Binder = std::function<void(Window&)>;

// Window types are registered once per process (typically by each program's start-up code).
void registerWindowType(const WindowSpec& spec, Binder bind);
bool isWindowTypeRegistered(const QString& name);
// The layouts of every window type registered so far, by name.
std::vector<WindowSpec> registeredWindowTypes();

// The one font of both programs' windows (set by every run): the layout tables' sizes were
// made for a CJK face of this pixel size.
QFont applicationFont();

struct RunOptions {
    Services services; // empty slots get the real forms
    std::function<void()> init; // runs first, before the start-up window loads
    std::function<void()> exitRoutine; // may also be registered later with registerExitRoutine
    QString defaultTitle; // message boxes without a title of their own
    QString runFolder; // run-folder override for this run when not empty
    // Test hooks: called right after a modal window is shown, before its loop runs.
    std::function<void(Window&)> afterModalShown;
    std::function<void()> afterStart; // queued once the main loop is entered
};

class Runtime {
public:
    explicit Runtime(RunOptions opts);
    ~Runtime();
    // The run in progress; aborts if none.
    static Runtime& current();
    static bool active();

    int run(const QString& startWindow);

    Window* loadWindow(const QString& name, bool modal);
    void destroyWindow(Window& w);
    Window* window(const QString& name) const;
    std::vector<Window*> windows() const;
    Window* startWindow() const { return start_; }
    // Deferred: returns to the caller (which should return too); every loop unwinds once
    // control goes back to it. The first code wins; later calls do nothing.
    void exitProgram(int code);
    bool exiting() const { return exiting_; }
    // Tells one run from the next in the same process (late callbacks check it).
    quint64 runId() const { return runToken_; }
    int exitCode() const { return exitCode_; }
    void registerExitRoutine(std::function<void()> fn) { opts_.exitRoutine = std::move(fn); }

    Services& services() { return opts_.services; }
    const QString& defaultTitle() const { return opts_.defaultTitle; }
    void setDefaultTitle(const QString& t) { opts_.defaultTitle = t; }
    RunOptions& options() { return opts_; }

    // Faults of the program found by the run time (a missing unit, a write to a dead window).
    void reportFault(const QString& what);
    const QStringList& faults() const { return faults_; }
    int loopDepth() const { return int(loops_.size()); }
    // Windows still held in memory, closed ones not yet freed included.
    std::size_t heldWindows() const { return windows_.size(); }

    // Internal
    void windowShownByProgram(Window& w);
    void requestClose(Window& w);
    void fireTray(Window& w, int code);

private:
    void finishDestroy(Window& w);
    void quitLoops();
    void destroyAll();
    void schedulePurge(int delayMs);
    void purge(bool all);
    RunOptions opts_;
    std::vector<std::unique_ptr<Window>> windows_;
    std::vector<QEventLoop*> loops_;
    std::map<Window*, QEventLoop*> modalLoops_;
    std::set<Window*> dying_;
    Window* start_ = nullptr;
    bool exiting_ = false;
    bool exitRoutineRan_ = false;
    bool purgeScheduled_ = false;
    quint64 runToken_ = 0;
    int exitCode_ = 0;
    QStringList faults_;
};

// A whole program run in-process. Creates the QApplication when none exists.
int runProgram(const QString& startWindow, RunOptions opts = {});

// Shorthands on the current run, as the windows' code uses them.
Window* loadWindow(const QString& name, bool modal);
void destroyWindow(Window& w);
Window* window(const QString& name);
void exitProgram(int code = 0);
bool exiting();
void registerExitRoutine(std::function<void()> fn);
Services& services();
Answer messageBox(
    const QString& text, Buttons b = Buttons::Ok, Icon i = Icon::None, std::optional<QString> title = std::nullopt);
Answer messageBox(const QString& text, int flags, std::optional<QString> title = std::nullopt);
// File dialogs outside a common-dialog unit. Cancelled: nullopt / empty list / "".
std::optional<QStringList> showFileDialog(const FileDialogRequest& r);
QStringList multiFileOpenDialog(const QString& title, const QString& filter, const QString& folder = QString());
QString browseForFolder(const QString& title, const QString& folder = QString());
void popupMenu(Window& w, const QString& menuPath, bool asTray = false);
void setTrayIcon(Window& w, const QString& iconPath, const QString& tooltip);
void setTrayIcon(Window& w, const QIcon& icon, const QString& tooltip);
void removeTrayIcon(Window& w);
bool startProgram(const QString& program, const QStringList& args, const QString& workDir);
QDateTime now();
QString nowText();
int randomNumber(int lo, int hi);
int screenWidth();
int screenHeight();
// Lets pending window events run (long loops keep their cancel buttons usable).
void processPendingEvents();

} // namespace yz::gui
