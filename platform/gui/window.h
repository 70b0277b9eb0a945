#pragma once
// A window built from its layout table: a parentless top-level QWidget holding a menu bar
// and a client area with the units placed at their layout positions.

#include "gui/events.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/unit.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMenuBar;

namespace yz::gui {

class Runtime;
class WindowWidget;

enum class Placement { Normal = 0, Minimized = 1, Maximized = 2 };

class Window {
public:
    Window(Runtime& rt, const WindowSpec& spec);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const QString& name() const { return spec_.name; }
    const WindowSpec& spec() const { return spec_; }
    QWidget* widget() const;
    QWidget* client() const { return client_; }
    Runtime& runtime() const { return rt_; }
    // False once the window is destroyed (its widget may still be waiting for deletion).
    bool alive() const { return alive_; }
    bool modal() const { return modal_; }

    // --- units and menus
    // A missing name is a fault of the caller: it is reported and a detached stand-in is
    // returned, so writes to it do nothing.
    Unit& unit(const QString& name);
    Unit* findUnit(const QString& name) const;
    template <class T> T* unitAs(const QString& name) const { return dynamic_cast<T*>(findUnit(name)); }
    const std::vector<std::unique_ptr<Unit>>& units() const
    {
        ensureContent();
        return units_;
    }
    MenuItem* menu(const QString& path) const;
    MenuItem* menuByName(const QString& name) const;
    const std::vector<std::unique_ptr<MenuItem>>& menus() const
    {
        ensureContent();
        return menus_;
    }
    // Whether the units and menus exist yet (see WindowSpec::buildContentLater).
    bool contentBuilt() const { return contentBuilt_; }

    // --- handlers: a unit's (by unit name or menu path / menu item name) or the window's own
    void on(const QString& unitOrMenu, Event e, Handler h);
    void on(const QString& unitOrMenu, Event e, SimpleHandler h);
    void on(Event e, Handler h);
    void on(Event e, SimpleHandler h);
    EventArgs fire(Event e, EventArgs args = {});
    bool has(Event e) const { return handlers_.count(e) > 0; }

    // --- properties
    QString caption() const { return caption_; }
    void setCaption(const QString& c);
    bool visible() const;
    // Showing runs the shown handler right after the show.
    void setVisible(bool v);
    bool enabled() const;
    void setEnabled(bool e);
    // True while a modal window in front keeps the user's input away from this one (Qt's own
    // blocked state, as it refuses clicks, keys and the close box).
    bool blocked() const;
    // A window with an owner is kept above it by the window manager (a dialog-type window
    // transient for the owner) and takes input while the owner runs its modal loop, since Qt
    // blocks no window that is transient for the modal one. Null: a window of its own again.
    void setOwner(Window* owner);
    // Puts the frame's middle on the middle of `other`'s frame (kept on the screen), or of the
    // screen when null.
    void centreOver(const Window* other);
    // Outer (frame) geometry.
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    // On a maximised or minimised window this sets where it goes back to when restored; the
    // window keeps its placement.
    void move(std::optional<int> left, std::optional<int> top = {}, std::optional<int> width = {},
        std::optional<int> height = {});
    int clientWidth() const;
    int clientHeight() const;
    Placement placement() const;
    void setPlacement(Placement p);
    bool alwaysOnTop() const;
    void setAlwaysOnTop(bool on);
    bool setIcon(const QString& path);
    QIcon icon() const;
    bool setBackgroundPicture(const QString& path);
    void setBackgroundColor(const QString& color);
    void activate();
    // Lets the window manager move the window with the pointer (borderless windows dragged by
    // their own title strip call it from a left-pressed handler). False where not supported.
    bool beginDrag();
    void repaintNow();
    // Same as the close box but without asking MayClose: destroys the window.
    void destroy();

    // Internal: used by the run time and the widget.
    void markShownByProgram(bool b) { inProgramShow_ = b; }
    bool shownByProgram() const { return inProgramShow_; }
    void setModal(bool m) { modal_ = m; }
    void markDead() { alive_ = false; }
    bool createdRan() const { return createdRan_; }
    void setCreatedRan() { createdRan_ = true; }
    QMenuBar* menuBar() const
    {
        ensureContent();
        return menuBar_;
    }
    void refreshShortcuts();
    // The placement went back to normal: applies a move made meanwhile.
    void placementRestored();
    // Shortly after such a move, puts the window back where it was moved to when the platform
    // restores a geometry of its own.
    void keepRestoredFrame();

private:
    void build();
    void buildContent();
    void applyLayoutSize();
    void buildMenus();
    // Builds the units and menus of a window that put them off, at their first use.
    void ensureContent() const
    {
        if (!contentBuilt_)
            const_cast<Window*>(this)->buildContent();
    }
    // Builds them once another window has been drawn.
    void buildContentAfterFirstPaint();
    // force: set size and place even where they read as the target already.
    void setFrame(const QRect& frame, bool force = false);
    // The middle of the screen, or of the window the layout names (`centeredOver`).
    void centreByLayout();
    QRect normalFrame() const;
    Runtime& rt_;
    WindowSpec spec_;
    QString caption_;
    QPointer<WindowWidget> widget_;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::vector<std::unique_ptr<Unit>> units_;
    std::map<QString, std::unique_ptr<Unit>> strays_;
    std::vector<std::unique_ptr<MenuItem>> menus_;
    std::map<Event, Handler> handlers_;
    bool contentBuilt_ = true;
    // Unit and menu handlers bound before the content was built.
    struct PendingBind {
        QString unitOrMenu;
        Event event;
        Handler handler;
    };
    std::vector<PendingBind> pendingBinds_;
    bool alive_ = true;
    bool modal_ = false;
    bool inProgramShow_ = false;
    bool createdRan_ = false;
    // Outer geometry for the next return to normal placement, set by a move while maximised
    // or minimised.
    std::optional<QRect> restoreFrame_;
    int moves_ = 0;
    bool centreOnShow_ = false; // centred by its layout (on the screen or over a window), not moved since
    std::optional<QRect> settleFrame_; // where the last return to normal placement put it
    QElapsedTimer settleClock_;
};

} // namespace yz::gui
