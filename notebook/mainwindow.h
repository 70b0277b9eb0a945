#pragma once
// MainWindow: the notebook's start-up window with the editor, the menus, the toolbar and the
// tray icon. Its menus and toolbar are tables of data; each entry names the routine it runs.
#include "gui/layout.h"

#include <QString>
#include <vector>

namespace yz::gui {
class Window;
}

namespace yz::notebook {

inline constexpr const char* kMainWindow = "MainWindow";
inline constexpr const char* kProductTitle = "砚舟记事伴侣";
inline constexpr const char* kTrayMenu = "托盘";

struct ToolbarButton {
    QString caption;
    QString tooltip;   // "" = no tooltip
    QString routine;   // "" for the separator
    bool separator = false;
    QString icon;      // Qt resource of our own picture
};

struct MenuEntry {
    QString caption;   // verbatim; "&" is no mnemonic
    QString routine;   // "" for menus and separators
    bool hidden = false;
    bool disabled = false;
    bool separator = false;
    QString shortcut;
    std::vector<MenuEntry> items;
};

const std::vector<ToolbarButton>& mainToolbarTable();
const std::vector<MenuEntry>& mainMenuTable();
gui::WindowSpec mainWindowSpec();
void registerMainWindow();

// Routines of the window (they act on the open MainWindow of the run in progress).
void runRoutine(const QString& name);
void dispatchToolbarButton(int index);
void handleTrayEvent(int code);

}  // namespace yz::notebook
