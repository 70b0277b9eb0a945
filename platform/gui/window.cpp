#include "gui/window.h"

#include "gui/detail.h"
#include "gui/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <utility>

namespace yz::gui {

// The top-level widget of a window: turns Qt's window events into the window's events.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window& w) : QWidget(nullptr, Qt::Window), w_(w) { }
    Window& owner() const { return w_; }
    bool blocked() const { return blocked_; }

protected:
    bool event(QEvent* e) override
    {
        // Qt tells a window when a modal window starts and stops keeping input away from it.
        if (e->type() == QEvent::WindowBlocked)
            blocked_ = true;
        else if (e->type() == QEvent::WindowUnblocked)
            blocked_ = false;
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (w_.alive())
            w_.runtime().requestClose(w_);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        w_.keepRestoredFrame();
        if (w_.alive())
            w_.fire(Event::SizeChanged);
    }
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        w_.keepRestoredFrame();
        if (w_.alive())
            w_.fire(Event::PlacementChanged);
    }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (!w_.alive())
            return;
        if (e->type() == QEvent::WindowStateChange) {
            w_.placementRestored();
            w_.fire(Event::PlacementChanged);
        } else if (e->type() == QEvent::ActivationChange && isActiveWindow())
            w_.fire(Event::GotFocus);
    }
    // Presses on units that take the mouse stop there; the rest (the client area, labels,
    // pictures) reach the window.
    void mousePressEvent(QMouseEvent* e) override
    {
        QWidget::mousePressEvent(e);
        if (e->button() != Qt::LeftButton || !w_.alive())
            return;
        QPointer<WindowWidget> self(this);
        w_.fire(Event::LeftPressed);
        if (self && w_.alive() && inDragStrip(e->globalPosition().toPoint()) && !w_.beginDrag()) {
            // No window manager to hand the move to (or it refused): the window follows the
            // pointer itself until the button is let go.
            dragFrom_ = e->globalPosition().toPoint() - pos();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        QWidget::mouseMoveEvent(e);
        if (dragFrom_ && (e->buttons() & Qt::LeftButton))
            move(e->globalPosition().toPoint() - *dragFrom_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QWidget::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            dragFrom_.reset();
    }
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        // Shows the program asked for raise the shown event right after the show call;
        // the others (the desktop restoring a window) get it queued, never inside showEvent.
        if (e->spontaneous() && !w_.shownByProgram()) {
            QPointer<WindowWidget> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->w_.alive())
                    self->w_.fire(Event::Shown);
            });
        }
    }

private:
    bool inDragStrip(const QPoint& global) const
    {
        const int strip = w_.spec().dragStrip;
        if (strip <= 0 || !w_.client())
            return false;
        const QPoint at = w_.client()->mapFromGlobal(global);
        return at.y() >= 0 && at.y() < strip && at.x() >= 0 && at.x() < w_.client()->width();
    }
    Window& w_;
    std::optional<QPoint> dragFrom_; // pointer minus window position while dragged by hand
    bool blocked_ = false;
};

// The client area: draws the window's background picture once, scaled to fit and centred,
// or tiled when the layout asks for it.
class ClientWidget : public QWidget {
public:
    void setPicture(const QPixmap& p, bool tiled)
    {
        picture_ = p;
        tiled_ = tiled;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QWidget::paintEvent(e);
        if (picture_.isNull())
            return;
        QPainter painter(this);
        if (tiled_) {
            painter.drawTiledPixmap(rect(), picture_);
            return;
        }
        const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, picture_);
    }

private:
    QPixmap picture_;
    bool tiled_ = false;
};

Window::Window(Runtime& rt, const WindowSpec& spec) : rt_(rt), spec_(spec), caption_(spec.caption)
{
    build();
}

Window::~Window()
{
    // Widgets first: signals they send while going down still find their units alive.
    delete widget_.data();
    strays_.clear();
    menus_.clear();
    units_.clear();
}

QWidget* Window::widget() const
{
    return widget_;
}

void Window::build()
{
    widget_ = new WindowWidget(*this);
    widget_->setObjectName(spec_.name);
    Qt::WindowFlags flags = Qt::Window;
    if (spec_.borderless)
        flags |= Qt::FramelessWindowHint;
    if (spec_.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    widget_->setWindowFlags(flags);
    widget_->setWindowTitle(caption_);
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new ClientWidget;
    client_->setObjectName(QStringLiteral("client"));
    layout->addWidget(client_, 1);

    if (!spec_.backgroundColor.isEmpty())
        setBackgroundColor(spec_.backgroundColor);
    if (!spec_.background.isEmpty())
        setBackgroundPicture(spec_.background);

    if (spec_.buildContentLater)
        contentBuilt_ = false; // the icon too: nobody sees it before then
    else
        buildContent();
    applyLayoutSize();
    if ((spec_.centered || !spec_.centeredOver.isEmpty()) && Runtime::active()) {
        centreByLayout();
        centreOnShow_ = true;
    } else {
        widget_->move(spec_.left, spec_.top);
    }
    if (spec_.disabled)
        widget_->setEnabled(false);
    if (!contentBuilt_)
        buildContentAfterFirstPaint();
}

void Window::applyLayoutSize()
{
    // The layout gives the client area's size; a menu bar comes on top of it.
    const int menuH = (menuBar_ && menuBar_->isVisibleTo(widget_)) ? menuBar_->sizeHint().height() : 0;
    if (spec_.fixedSize)
        widget_->setFixedSize(spec_.width, spec_.height + menuH);
    else
        widget_->resize(spec_.width, spec_.height + menuH);
}

void Window::buildContent()
{
    contentBuilt_ = true; // what is built below may look the window's units up already
    if (!alive_ || !widget_)
        return;
    if (!spec_.icon.isEmpty())
        setIcon(spec_.icon);
    if (!spec_.menus.empty())
        buildMenus();
    for (const UnitSpec& us : spec_.units) {
        auto u = makeUnit(*this, us);
        if (!u) {
            rt_.reportFault(QStringLiteral("window %1: unit %2 has unknown type %3").arg(spec_.name, us.name, us.type));
            continue;
        }
        units_.push_back(std::move(u));
    }
    detail::groupRadiosByContainer(*this);
    if (spec_.buildContentLater) {
        // Built late: the frame grows by the menu bar, where nobody placed or showed it yet.
        if (!widget_->isVisible() && moves_ == 0 && menuBar_ && menuBar_->isVisibleTo(widget_)) {
            applyLayoutSize();
            if (centreOnShow_)
                centreByLayout();
        }
        for (PendingBind& b : std::exchange(pendingBinds_, {}))
            on(b.unitOrMenu, b.event, std::move(b.handler));
    }
}

// The first window drawn after this one was made (the login in front of a main window) has had
// its turn at the screen once its first paint is over: the content is built at the next pass of
// the event loop after it.
void Window::buildContentAfterFirstPaint()
{
    class FirstPaint : public QObject {
    public:
        FirstPaint(Window& w) : QObject(w.widget_), w_(w) { qApp->installEventFilter(this); }

    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && !armed_ && o->isWidgetType()
                && static_cast<QWidget*>(o)->window() != w_.widget_) {
                armed_ = true;
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, this, [this] {
                    Window& w = w_;
                    deleteLater();
                    w.ensureContent();
                });
            }
            return false;
        }

    private:
        Window& w_;
        bool armed_ = false;
    };
    new FirstPaint(*this);
}

void Window::buildMenus()
{
    menuBar_ = new QMenuBar(widget_);
    static_cast<QVBoxLayout*>(widget_->layout())->setMenuBar(menuBar_);
    for (const MenuSpec& m : spec_.menus)
        menus_.push_back(std::make_unique<MenuItem>(*this, nullptr, m));
    refreshShortcuts();
}

void Window::refreshShortcuts()
{
    ensureContent();
    bool anyVisible = false;
    for (auto& m : menus_) {
        m->refreshShortcuts();
        anyVisible = anyVisible || m->visible();
    }
    // A bar whose menus are all hidden takes no room.
    if (menuBar_)
        menuBar_->setVisible(anyVisible);
}

Unit& Window::unit(const QString& name)
{
    if (!alive_)
        rt_.reportFault(QStringLiteral("unit %1 of the closed window %2 used").arg(name, spec_.name));
    if (Unit* u = findUnit(name))
        return *u;
    rt_.reportFault(QStringLiteral("window %1 has no unit %2").arg(spec_.name, name));
    auto& stray = strays_[name];
    if (!stray) {
        UnitSpec s;
        s.name = name;
        s.type = QStringLiteral("stray");
        stray = std::make_unique<Unit>(*this, s);
    }
    return *stray;
}

Unit* Window::findUnit(const QString& name) const
{
    ensureContent();
    for (const auto& u : units_)
        if (u->name() == name)
            return u.get();
    return nullptr;
}

MenuItem* Window::menu(const QString& path) const
{
    ensureContent();
    const QStringList parts = path.split(QLatin1Char('/'));
    MenuItem* cur = nullptr;
    for (const auto& m : menus_)
        if (m->caption() == parts.first()) {
            cur = m.get();
            break;
        }
    for (int i = 1; cur && i < parts.size(); ++i)
        cur = cur->child(parts[i]);
    return cur;
}

MenuItem* Window::menuByName(const QString& name) const
{
    ensureContent();
    std::function<MenuItem*(const std::vector<std::unique_ptr<MenuItem>>&)> find =
        [&](const std::vector<std::unique_ptr<MenuItem>>& items) -> MenuItem* {
        for (const auto& m : items) {
            if (!m->name().isEmpty() && m->name() == name)
                return m.get();
            if (MenuItem* c = find(m->items()))
                return c;
        }
        return nullptr;
    };
    return find(menus_);
}

void Window::on(const QString& unitOrMenu, Event e, Handler h)
{
    if (!contentBuilt_) {
        pendingBinds_.push_back({unitOrMenu, e, std::move(h)});
        return;
    }
    if (Unit* u = findUnit(unitOrMenu)) {
        u->on(e, std::move(h));
        return;
    }
    MenuItem* m = menuByName(unitOrMenu);
    if (!m)
        m = menu(unitOrMenu);
    if (m && e == Event::Clicked) {
        m->on(std::move(h));
        return;
    }
    rt_.reportFault(
        QStringLiteral("window %1: cannot bind %2 to %3").arg(spec_.name, QLatin1String(eventName(e)), unitOrMenu));
}

void Window::on(const QString& unitOrMenu, Event e, SimpleHandler h)
{
    on(unitOrMenu, e, Handler([h = std::move(h)](EventArgs&) { h(); }));
}

void Window::on(Event e, Handler h)
{
    handlers_[e] = std::move(h);
}

void Window::on(Event e, SimpleHandler h)
{
    handlers_[e] = [h = std::move(h)](EventArgs&) { h(); };
}

EventArgs Window::fire(Event e, EventArgs args)
{
    auto it = handlers_.find(e);
    if (it == handlers_.end())
        return args;
    if (!alive_ && e != Event::WillBeDestroyed)
        return args;
    Handler h = it->second;
    detail::HandlerScope scope;
    h(args);
    return args;
}

void Window::setCaption(const QString& c)
{
    caption_ = c;
    if (widget_)
        widget_->setWindowTitle(c);
}

bool Window::visible() const
{
    return widget_ && alive_ && widget_->isVisible();
}

void Window::setVisible(bool v)
{
    if (!widget_ || !alive_)
        return;
    if (!v) {
        widget_->hide();
        return;
    }
    if (widget_->isVisible())
        return;
    ensureContent();
    inProgramShow_ = true;
    if (widget_->windowState() & Qt::WindowMinimized)
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    widget_->show();
    inProgramShow_ = false;
    // The frame's size is known once shown: a centred window nobody moved is centred by it.
    if (std::exchange(centreOnShow_, false))
        centreByLayout();
    rt_.windowShownByProgram(*this);
}

void Window::centreByLayout()
{
    const Window* over = nullptr;
    if (!spec_.centeredOver.isEmpty())
        if (Window* o = rt_.window(spec_.centeredOver);
            o && o != this && o->visible() && o->placement() != Placement::Minimized)
            over = o;
    centreOver(over);
}

void Window::centreOver(const Window* other)
{
    if (!widget_)
        return;
    const Services& sv = rt_.services();
    const QRect screen(0, 0, sv.screen->width(), sv.screen->height());
    const QRect area = other && other->widget_ ? other->widget_->frameGeometry() : screen;
    const QSize outer = widget_->frameGeometry().size();
    QPoint at(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    if (area != screen) {
        // Over a window near an edge the frame would stick out: its title bar stays reachable.
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - outer.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - outer.height())));
    }
    widget_->move(at);
}

void Window::setOwner(Window* owner)
{
    if (!widget_ || !alive_)
        return;
    QWidget* ownerWidget = owner && owner->alive() && owner != this ? owner->widget() : nullptr;
    QWindow* ownerHandle = ownerWidget ? ownerWidget->windowHandle() : nullptr;
    if (widget_->windowHandle() && widget_->windowHandle()->transientParent() == ownerHandle)
        return;
    // X11 window managers read the owner when the window is mapped: a shown window goes out
    // and back in.
    const bool shown = widget_->isVisible();
    if (shown)
        widget_->hide();
    const Qt::WindowFlags type = ownerHandle ? Qt::Dialog : Qt::Window;
    if ((widget_->windowFlags() & Qt::WindowType_Mask) != type)
        widget_->setWindowFlags((widget_->windowFlags() & ~Qt::WindowType_Mask) | type);
    widget_->winId(); // the native window carries the owner
    widget_->windowHandle()->setTransientParent(ownerHandle);
    if (shown) {
        inProgramShow_ = true;
        widget_->show();
        inProgramShow_ = false;
    }
}

bool Window::blocked() const
{
    return widget_ && widget_->blocked();
}

bool Window::enabled() const
{
    return widget_ && widget_->isEnabled();
}

void Window::setEnabled(bool e)
{
    if (widget_)
        widget_->setEnabled(e);
}

int Window::left() const
{
    return widget_ ? widget_->frameGeometry().x() : 0;
}
int Window::top() const
{
    return widget_ ? widget_->frameGeometry().y() : 0;
}
int Window::width() const
{
    return widget_ ? widget_->frameGeometry().width() : 0;
}
int Window::height() const
{
    return widget_ ? widget_->frameGeometry().height() : 0;
}
int Window::clientWidth() const
{
    return client_ ? client_->width() : 0;
}
int Window::clientHeight() const
{
    return client_ ? client_->height() : 0;
}

void Window::move(std::optional<int> l, std::optional<int> t, std::optional<int> w, std::optional<int> h)
{
    if (!widget_)
        return;
    ++moves_;
    centreOnShow_ = false;
    settleFrame_.reset();
    if (placement() != Placement::Normal) {
        // Resizing the maximised window itself would silently drop its state.
        const QRect base = restoreFrame_.value_or(normalFrame());
        restoreFrame_ = QRect(l.value_or(base.x()), t.value_or(base.y()), std::max(0, w.value_or(base.width())),
            std::max(0, h.value_or(base.height())));
        return;
    }
    const QRect frame = widget_->frameGeometry();
    setFrame(
        QRect(l.value_or(frame.x()), t.value_or(frame.y()), w.value_or(frame.width()), h.value_or(frame.height())));
}

void Window::setFrame(const QRect& target, bool force)
{
    const QRect frame = widget_->frameGeometry();
    const QRect inner = widget_->geometry();
    const int dw = frame.width() - inner.width(), dh = frame.height() - inner.height();
    if (force || target.size() != frame.size()) {
        const int nw = std::max(0, target.width() - dw);
        const int nh = std::max(0, target.height() - dh);
        if (widget_->minimumSize() == widget_->maximumSize())
            widget_->setFixedSize(nw, nh);
        else
            widget_->resize(nw, nh);
    }
    if (force || target.topLeft() != frame.topLeft())
        widget_->move(target.topLeft());
}

QRect Window::normalFrame() const
{
    const QRect frame = widget_->frameGeometry();
    const QRect inner = widget_->geometry();
    QRect normal = widget_->normalGeometry();
    if (!normal.isValid())
        normal = inner;
    // The frame margins of the current state stand for those of the normal one.
    return QRect(normal.x() - (inner.x() - frame.x()), normal.y() - (inner.y() - frame.y()),
        normal.width() + frame.width() - inner.width(), normal.height() + frame.height() - inner.height());
}

void Window::placementRestored()
{
    if (!widget_ || placement() != Placement::Normal)
        return;
    if (!restoreFrame_) {
        keepRestoredFrame();
        return;
    }
    const QRect target = *restoreFrame_;
    restoreFrame_.reset();
    // Right after the state change the geometry Qt reports may still be the maximised one:
    // both parts are set whatever they read now.
    setFrame(target, true);
    // The platform (or window manager) then replays the state changes and puts its own saved
    // normal geometry back, later and in its own time: for a short while, a return to that
    // geometry is undone.
    settleFrame_ = target;
    settleClock_.start();
    QTimer::singleShot(0, widget_, [this] { keepRestoredFrame(); });
}

void Window::keepRestoredFrame()
{
    constexpr qint64 settleMs = 1000;
    if (!settleFrame_ || !alive_ || !widget_)
        return;
    if (settleClock_.elapsed() > settleMs) {
        settleFrame_.reset();
        return;
    }
    if (placement() == Placement::Normal && widget_->frameGeometry() != *settleFrame_) {
        const QRect target = *settleFrame_;
        settleFrame_.reset(); // the events of this very set come back here
        setFrame(target, true);
        settleFrame_ = target;
    }
}

Placement Window::placement() const
{
    if (!widget_)
        return Placement::Normal;
    const auto s = widget_->windowState();
    if (s & Qt::WindowMinimized)
        return Placement::Minimized;
    if (s & Qt::WindowMaximized)
        return Placement::Maximized;
    return Placement::Normal;
}

void Window::setPlacement(Placement p)
{
    if (!widget_)
        return;
    Qt::WindowStates s = widget_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (p == Placement::Minimized)
        s |= Qt::WindowMinimized;
    else if (p == Placement::Maximized)
        s |= Qt::WindowMaximized;
    widget_->setWindowState(s);
}

bool Window::alwaysOnTop() const
{
    return widget_ && (widget_->windowFlags() & Qt::WindowStaysOnTopHint);
}

void Window::setAlwaysOnTop(bool on)
{
    if (!widget_ || alwaysOnTop() == on)
        return;
    const bool wasVisible = widget_->isVisible();
    widget_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible) {
        // Changing flags hides a top-level; put it back without a shown event of the program.
        widget_->show();
    }
}

bool Window::setIcon(const QString& path)
{
    QPixmap p;
    if (!p.load(path))
        return false;
    if (widget_)
        widget_->setWindowIcon(QIcon(p));
    return true;
}

QIcon Window::icon() const
{
    ensureContent();
    if (widget_ && !widget_->windowIcon().isNull())
        return widget_->windowIcon();
    if (!QApplication::windowIcon().isNull())
        return QApplication::windowIcon();
    // A window always has some icon (the tray takes it); without a program icon, the style's.
    return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
}

bool Window::setBackgroundPicture(const QString& path)
{
    QPixmap p;
    if (!path.isEmpty() && !p.load(path))
        return false;
    static_cast<ClientWidget*>(client_)->setPicture(p, spec_.tileBackground);
    return true;
}

void Window::setBackgroundColor(const QString& color)
{
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, QColor(color));
    client_->setPalette(pal);
    client_->setAutoFillBackground(true);
}

void Window::activate()
{
    if (!widget_ || !alive_)
        return;
    widget_->raise();
    widget_->activateWindow();
}

bool Window::beginDrag()
{
    if (!widget_ || !alive_ || !widget_->windowHandle())
        return false;
    return widget_->windowHandle()->startSystemMove();
}

void Window::repaintNow()
{
    if (widget_ && widget_->isVisible())
        widget_->repaint();
}

void Window::destroy()
{
    rt_.destroyWindow(*this);
}

} // namespace yz::gui
