#pragma once
// Showing a help text: through the user's text-viewer command on a private temporary file,
// or, when that command cannot start or does not end well, in a built-in read-only text window.

#include <QString>

namespace yz::gui {

inline constexpr const char* TextViewerWindowName = "yzTextViewerWindow";

struct HelpShowResult {
    QString file; // the temporary file written ("" when it could not be made)
    bool external = false; // handed to the viewer command (a bad end still shows the window)
};

// command: the viewer program (a setting of the calling program; empty = "xdg-open").
// Needs a program run in progress.
HelpShowResult showHelpText(const QString& text, const QString& command = QString());

} // namespace yz::gui
