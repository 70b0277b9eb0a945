#include "gui/unit.h"

#include "gui/detail.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>

namespace yz::gui {

const char* eventName(Event e)
{
    switch (e) {
    case Event::Created: return "created";
    case Event::Shown: return "shown";
    case Event::SizeChanged: return "sizeChanged";
    case Event::PlacementChanged: return "placementChanged";
    case Event::WillBeDestroyed: return "willBeDestroyed";
    case Event::MayClose: return "mayClose";
    case Event::TrayEvent: return "trayEvent";
    case Event::KeyDown: return "keyDown";
    case Event::GotFocus: return "gotFocus";
    case Event::Clicked: return "clicked";
    case Event::LeftPressed: return "leftPressed";
    case Event::CharInput: return "charInput";
    case Event::ContentChanged: return "contentChanged";
    case Event::SelectionChanged: return "selectionChanged";
    case Event::DoubleClicked: return "doubleClicked";
    case Event::ValueChanged: return "valueChanged";
    case Event::Tick: return "tick";
    }
    return "?";
}

class UnitWatcher : public QObject {
public:
    explicit UnitWatcher(Unit& u) : u_(u) { }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        return w ? u_.widgetEvent(w, e) : false;
    }

private:
    Unit& u_;
};

Unit::Unit(Window& window, const UnitSpec& spec) : spec_(spec), caption_(spec.caption), window_(window)
{ }

Unit::~Unit()
{
    delete watcher_;
    // The widget belongs to the window's widget tree and goes with it.
}

void Unit::on(Event e, Handler h)
{
    handlers_[e] = std::move(h);
}

void Unit::on(Event e, SimpleHandler h)
{
    handlers_[e] = [h = std::move(h)](EventArgs&) { h(); };
}

bool Unit::has(Event e) const
{
    return handlers_.count(e) > 0;
}

EventArgs Unit::fire(Event e, EventArgs args)
{
    auto it = handlers_.find(e);
    if (it == handlers_.end() || !window_.alive())
        return args;
    Handler h = it->second; // the handler may rebind itself
    detail::HandlerScope scope;
    h(args);
    return args;
}

void Unit::userEvent(Event e, EventArgs args)
{
    if (!inCodeWrite())
        fire(e, args);
}

void Unit::setCaption(const QString& c)
{
    caption_ = c;
}

bool Unit::visible() const
{
    if (!widget_)
        return spec_.props.value("visible", true).toBool();
    return !widget_->isHidden();
}

void Unit::setVisible(bool v)
{
    if (widget_) {
        CodeWrite g(*this);
        widget_->setVisible(v);
    } else {
        spec_.props["visible"] = v;
    }
}

bool Unit::enabled() const
{
    if (!widget_)
        return !spec_.props.value("disabled", false).toBool();
    return !widget_->testAttribute(Qt::WA_ForceDisabled); // the unit's own state, not its group's
}

void Unit::setEnabled(bool e)
{
    if (widget_) {
        CodeWrite g(*this);
        widget_->setEnabled(e);
    } else {
        spec_.props["disabled"] = !e;
    }
}

int Unit::left() const
{
    return widget_ ? widget_->x() : spec_.left;
}
int Unit::top() const
{
    return widget_ ? widget_->y() : spec_.top;
}
int Unit::width() const
{
    return widget_ ? widget_->width() : spec_.width;
}
int Unit::height() const
{
    return widget_ ? widget_->height() : spec_.height;
}

void Unit::move(std::optional<int> l, std::optional<int> t, std::optional<int> w, std::optional<int> h)
{
    const int nl = l.value_or(left()), nt = t.value_or(top());
    const int nw = std::max(0, w.value_or(width())), nh = std::max(0, h.value_or(height()));
    spec_.left = nl;
    spec_.top = nt;
    spec_.width = nw;
    spec_.height = nh;
    if (widget_) {
        CodeWrite g(*this);
        widget_->setGeometry(nl, nt, nw, nh);
    }
}

void Unit::setFocus()
{
    if (!widget_)
        return;
    CodeWrite g(*this);
    widget_->setFocus(Qt::OtherFocusReason);
}

void Unit::repaintNow()
{
    if (widget_ && widget_->isVisible())
        widget_->repaint();
}

void Unit::setToolTip(const QString& t)
{
    if (widget_)
        widget_->setToolTip(t);
}

void Unit::setBackgroundColor(const QString& color)
{
    if (!widget_)
        return;
    QPalette p = widget_->palette();
    p.setColor(QPalette::Base, QColor(color));
    p.setColor(QPalette::Window, QColor(color));
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

QString Unit::displayText(const QString& caption)
{
    QString s = caption;
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void Unit::setWidget(QWidget* w)
{
    widget_ = w;
    QWidget* host = window_.client();
    if (!spec_.parent.isEmpty()) {
        if (Unit* g = window_.findUnit(spec_.parent); g && g->widget())
            host = g->widget();
        else
            window_.runtime().reportFault(
                QStringLiteral("unit %1: group box %2 not found").arg(spec_.name, spec_.parent));
    }
    w->setParent(host);
    w->setObjectName(spec_.name);
    w->setGeometry(spec_.left, spec_.top, spec_.width, spec_.height);
    if (spec_.props.value("disabled", false).toBool())
        w->setEnabled(false);
    if (spec_.props.contains("tooltip"))
        w->setToolTip(spec_.props.value("tooltip").toString());
    applyLook(w);
    w->setVisible(spec_.props.value("visible", true).toBool());
    watch(w);
}

void Unit::applyLook(QWidget* w)
{
    const QVariantMap& p = spec_.props;
    if (p.contains("fontFamily") || p.contains("fontSize") || p.contains("bold")) {
        QFont f = w->font();
        if (p.contains("fontFamily"))
            f.setFamily(p.value("fontFamily").toString());
        if (p.contains("fontSize"))
            f.setPointSize(p.value("fontSize").toInt());
        if (p.contains("bold"))
            f.setBold(p.value("bold").toBool());
        w->setFont(f);
    }
    if (p.contains("textColor")) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, QColor(p.value("textColor").toString()));
        pal.setColor(QPalette::Text, QColor(p.value("textColor").toString()));
        w->setPalette(pal);
    }
    if (p.contains("backgroundColor"))
        setBackgroundColor(p.value("backgroundColor").toString());
    if (p.contains("align")) {
        const QString a = p.value("align").toString();
        const Qt::Alignment h = a == QLatin1String("center") ? Qt::AlignHCenter
            : a == QLatin1String("right")                    ? Qt::AlignRight
                                                             : Qt::AlignLeft;
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setAlignment(h | Qt::AlignVCenter);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setAlignment(h | Qt::AlignVCenter);
    }
}

void Unit::watch(QWidget* w)
{
    if (!watcher_)
        watcher_ = new UnitWatcher(*this);
    w->installEventFilter(watcher_);
}

bool Unit::widgetEvent(QWidget*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            userEvent(Event::LeftPressed);
        break;
    case QEvent::FocusIn: userEvent(Event::GotFocus); break;
    default: break;
    }
    return false;
}

// ------------------------------------------------------------------ factory registry

static std::map<QString, UnitFactory>& factories()
{
    static std::map<QString, UnitFactory> f;
    return f;
}

void registerUnitType(const QString& type, UnitFactory factory)
{
    factories()[type] = std::move(factory);
}

bool isUnitTypeRegistered(const QString& type)
{
    return factories().count(type) > 0;
}

std::unique_ptr<Unit> makeUnit(Window& window, const UnitSpec& spec)
{
    auto it = factories().find(spec.type);
    if (it == factories().end())
        return nullptr;
    return it->second(window, spec);
}

} // namespace yz::gui
