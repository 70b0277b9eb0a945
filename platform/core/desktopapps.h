#pragma once
// Whether the desktop names an application for a type of file, looked up as xdg-open and the
// desktops' own openers look it up (the XDG rules for MIME applications). Asking xdg-open
// instead costs seconds when it names none: it tries every fallback before it gives up.
#include <QString>
#include <QStringList>

namespace yz {

struct DesktopFolders {
    QStringList config; // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    QStringList data; // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    QStringList desktops; // $XDG_CURRENT_DESKTOP's names, lower case
    // The folders the environment names, with the XDG defaults for those it leaves unset.
    static DesktopFolders fromEnvironment();
};

// True when a mimeapps.list or defaults.list of those folders names an installed application
// for `mimeType` as its default or as an added association, or an installed application lists
// the type itself. An application counts as installed when its desktop entry is not hidden, its
// program (TryExec, else the first word of Exec) is found, and one that runs in a terminal finds
// a terminal to run in ($TERMINAL, else x-terminal-emulator).
bool desktopNamesApplicationFor(
    const QString& mimeType, const DesktopFolders& folders = DesktopFolders::fromEnvironment());

} // namespace yz
