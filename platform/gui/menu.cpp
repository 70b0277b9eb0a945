/*
 * Builds one node of a window's menu tree from a MenuSpec: a separator, a submenu or a leaf
 * action, hung on the parent's QMenu or on the window's menu bar, then builds its children the
 * same way. Each item keeps its own caption, visible and enabled flags beside the QAction. The
 * setters update both and ask the window to refresh shortcuts, which walks the tree. A leaf's
 * triggered signal, from the user or from choose(), runs the handler set with on().
 */
#include "gui/menu.h"

#include "gui/detail.h"
#include "gui/window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace yz::gui {

// A single '&' marks a mnemonic in Qt, so each is doubled to show the caption as written: "A&B"
// becomes "A&&B" and displays "A&B".
static QString menuDisplay(const QString& c)
{
    QString s = c;
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

MenuItem::MenuItem(Window& w, MenuItem* parent, const MenuSpec& spec)
    : window_(w),
      parent_(parent),
      spec_(spec),
      caption_(spec.caption),
      visible_(!spec.hidden),
      enabled_(!spec.disabled),
      shortcut_(spec.shortcut.isEmpty() ? QKeySequence() : QKeySequence(spec.shortcut))
{
    QWidget* host = parent ? static_cast<QWidget*>(parent->menu_) : static_cast<QWidget*>(w.menuBar());
    if (spec.separator) {
        action_ = new QAction(host);
        action_->setSeparator(true);
        host->addAction(action_);
    } else if (!parent || !spec.items.empty()) {
        menu_ = new QMenu(menuDisplay(caption_), host);
        menu_->setObjectName(caption_);
        action_ = menu_->menuAction();
        host->addAction(action_);
    } else {
        action_ = new QAction(menuDisplay(caption_), host);
        host->addAction(action_);
        if (spec.checked) {
            action_->setCheckable(true);
            action_->setChecked(true);
        }
        QObject::connect(action_, &QAction::triggered, [this] {
            if (!window_.alive() || !handler_)
                return;
            // The handler is copied first, so calling on() from inside the handler cannot destroy
            // the callable while it runs.
            Handler h = handler_;
            EventArgs a;
            detail::HandlerScope scope;
            h(a);
        });
    }
    action_->setVisible(visible_);
    action_->setEnabled(enabled_);
    for (const MenuSpec& child : spec.items)
        items_.push_back(std::make_unique<MenuItem>(w, this, child));
}

MenuItem::~MenuItem() = default;

void MenuItem::setCaption(const QString& c)
{
    caption_ = c;
    if (action_)
        action_->setText(menuDisplay(c));
}

QString MenuItem::path() const
{
    // A "保存" item under "文件" gives "文件/保存".
    return parent_ ? parent_->path() + QLatin1Char('/') + caption_ : caption_;
}

MenuItem* MenuItem::child(const QString& caption) const
{
    // Separators are skipped, and with duplicate captions the first match wins.
    for (const auto& i : items_)
        if (!i->isSeparator() && i->caption() == caption)
            return i.get();
    return nullptr;
}

void MenuItem::setVisible(bool v)
{
    visible_ = v;
    if (action_)
        action_->setVisible(v);
    window_.refreshShortcuts();
}

void MenuItem::setEnabled(bool e)
{
    enabled_ = e;
    if (action_)
        action_->setEnabled(e);
    window_.refreshShortcuts();
}

bool MenuItem::checked() const
{
    return action_ && action_->isChecked();
}

void MenuItem::setChecked(bool c)
{
    // Submenu actions are never made checkable.
    if (!action_ || menu_)
        return;
    action_->setCheckable(true);
    action_->setChecked(c);
}

bool MenuItem::reachable() const
{
    for (const MenuItem* m = this; m; m = m->parent_)
        if (!m->visible_ || !m->enabled_ || m->isSeparator())
            return false;
    return true;
}

bool MenuItem::reachableFrom(const MenuItem* root) const
{
    for (const MenuItem* m = this; m; m = m->parent_) {
        // The root is tested before its own state, so a hidden or disabled root still counts;
        // reaching the top without meeting root gives false.
        if (m == root)
            return true;
        if (!m->visible_ || !m->enabled_ || m->isSeparator())
            return false;
    }
    return false;
}

void MenuItem::on(Handler h)
{
    handler_ = std::move(h);
}

void MenuItem::choose()
{
    if (action_ && !menu_ && !isSeparator())
        action_->trigger();
}

void MenuItem::refreshShortcuts()
{
    // A leaf gets its shortcut only while every level above it is visible and enabled, so a hidden
    // menu's shortcuts go quiet until it shows again.
    if (action_ && !menu_ && !shortcut_.isEmpty()) {
        // A hidden or disabled item (or one under a hidden menu) owns no shortcut at all.
        action_->setShortcut(reachable() ? shortcut_ : QKeySequence());
        action_->setShortcutContext(Qt::WindowShortcut);
    }
    for (auto& i : items_)
        i->refreshShortcuts();
}

} // namespace yz::gui
