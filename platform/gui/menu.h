#pragma once
// Menu items of a window's menu bar. Paths are captions joined by "/" ("文件/保存").
// An item is reachable when it and every menu above it are visible and enabled; only
// reachable items can be chosen, by path or by shortcut.

#include "gui/events.h"
#include "gui/layout.h"

#include <QKeySequence>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace yz::gui {

class Window;

class MenuItem {
public:
    MenuItem(Window& w, MenuItem* parent, const MenuSpec& spec);
    ~MenuItem();

    const QString& caption() const { return caption_; }
    void setCaption(const QString& c);
    const QString& name() const { return spec_.name; }
    QString path() const;
    MenuItem* parent() const { return parent_; }
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
    MenuItem* child(const QString& caption) const;
    bool isMenu() const { return menu_ != nullptr; }
    bool isSeparator() const { return spec_.separator; }

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool checked() const;
    void setChecked(bool c);
    // Reachable by the user from the menu bar (every level visible and enabled).
    bool reachable() const;
    // Reachable inside a popped-up menu whose root is `root` (the root's own state ignored).
    bool reachableFrom(const MenuItem* root) const;

    void on(Handler h);
    // A user choice: raises Clicked once.
    void choose();

    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_; }
    Window& window() const { return window_; }
    void refreshShortcuts();

private:
    Window& window_;
    MenuItem* parent_;
    MenuSpec spec_;
    QString caption_;
    bool visible_;
    bool enabled_;
    QKeySequence shortcut_;
    QPointer<QAction> action_;
    QMenu* menu_ = nullptr; // owned by the window's widgets
    std::vector<std::unique_ptr<MenuItem>> items_;
    Handler handler_;
};

} // namespace yz::gui
