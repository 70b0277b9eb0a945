#pragma once
// Showing a help text: through the user's text-viewer command on a private temporary file,
// or, when that command cannot start or does not end well, in a built-in read-only text window.
// With xdg-open as the command and no viewer for plain text named by the desktop, the built-in
// window opens at once; while a viewer starts, the pointer is busy.

#include <QString>

namespace yz::gui {

inline constexpr const char* TextViewerWindowName = "yzTextViewerWindow";

struct HelpShowResult {
    QString file; // the temporary file written ("" when it could not be made)
    bool external = false; // handed to the viewer command (a bad end still shows the window)
};

// command: the viewer program (a setting of the calling program; empty = "xdg-open").
// The built-in window opens centred over the window the user asked from, stays above it and
// takes input even while that window runs its modal loop; title: its title (empty = that
// window's caption followed by "帮助"). Needs a program run in progress.
HelpShowResult showHelpText(const QString& text, const QString& command = QString(), const QString& title = QString());

} // namespace yz::gui
