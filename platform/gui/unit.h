#pragma once
// A unit is one control of a window. The base class carries everything the run time needs
// (name, type, geometry, handlers, the "code write" guard); each unit type overrides the
// properties it really has. New unit types (media, browser, office ...) register a factory.

#include "gui/events.h"
#include "gui/layout.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QEvent;
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace yz::gui {

class Window;

class Unit {
public:
    Unit(Window& window, const UnitSpec& spec);
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    const QString& name() const { return spec_.name; }
    const QString& type() const { return spec_.type; }
    const UnitSpec& spec() const { return spec_; }
    Window& window() const { return window_; }
    // The unit's widget; null for units that have none (timer, common dialog, balloon).
    QWidget* widget() const { return widget_; }

    // --- handlers
    void on(Event e, Handler h);
    void on(Event e, SimpleHandler h);
    bool has(Event e) const;
    // Runs the handler bound to e (if any); returns the args after the handler.
    EventArgs fire(Event e, EventArgs args = {});

    // --- properties every unit has
    virtual QString caption() const { return caption_; }
    virtual void setCaption(const QString& c);
    virtual QString text() const { return caption(); }
    virtual void setText(const QString& t) { setCaption(t); }
    virtual bool visible() const;
    virtual void setVisible(bool v);
    virtual bool enabled() const;
    virtual void setEnabled(bool e);
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    // Omitted values keep the current ones.
    void move(std::optional<int> left, std::optional<int> top = {}, std::optional<int> width = {},
        std::optional<int> height = {});
    virtual void setFocus();
    // Paints the unit now (a status line must show before a long call that blocks the loop).
    void repaintNow();
    virtual void setToolTip(const QString& t);
    void setBackgroundColor(const QString& color);

    // --- properties of some unit types; the base does nothing / returns neutral values
    virtual bool checked() const { return false; }
    virtual void setChecked(bool) { }
    virtual int selection() const { return -1; }
    virtual void setSelection(int) { }
    virtual int count() const { return 0; }
    virtual QString itemText(int) const { return {}; }
    virtual void setItemText(int, const QString&) { }
    virtual QStringList items() const { return {}; }
    virtual void addItem(const QString&) { }
    virtual void insertItem(int, const QString&) { }
    virtual void removeItem(int) { }
    virtual void clearItems() { }
    virtual int value() const { return 0; }
    virtual void setValue(int) { }
    virtual bool setPicture(const QString& /*path*/) { return false; }
    virtual bool setPictureBytes(const QByteArray&) { return false; }
    virtual int selectionStart() const { return 0; }
    // -1 puts the caret after the last character.
    virtual void setSelectionStart(int) { }
    virtual void appendText(const QString& t) { setText(text() + t); }
    virtual bool readOnly() const { return false; }
    virtual void setReadOnly(bool) { }

    // True while the run time writes a value on behalf of code; signals seen then raise nothing.
    bool inCodeWrite() const { return codeWrite_ > 0; }

protected:
    // Adopt the unit's widget: placed into the window (or its group box) at its layout geometry.
    void setWidget(QWidget* w);
    // Escapes "&" for display; the caption itself stays verbatim.
    static QString displayText(const QString& caption);
    // Font, colours and alignment from the initial properties.
    void applyLook(QWidget* w);
    // Watch the widget's events (left pressed, got focus, keys) for this unit.
    void watch(QWidget* w);
    // Called for every watched event; true swallows it.
    virtual bool widgetEvent(QWidget* w, QEvent* e);

    struct CodeWrite {
        explicit CodeWrite(Unit& u) : u_(u) { ++u_.codeWrite_; }
        ~CodeWrite() { --u_.codeWrite_; }
        Unit& u_;
    };
    // Fire only if the cause is the user (no code write in progress).
    void userEvent(Event e, EventArgs args = {});

    UnitSpec spec_;
    QString caption_;

private:
    friend class UnitWatcher;
    Window& window_;
    QPointer<QWidget> widget_;
    int codeWrite_ = 0;
    std::map<Event, Handler> handlers_;
    QObject* watcher_ = nullptr;
};

// Extension point: a unit type name -> factory that makes the unit (its widget and event wiring).
using UnitFactory = std::function<std::unique_ptr<Unit>(Window&, const UnitSpec&)>;
void registerUnitType(const QString& type, UnitFactory factory);
bool isUnitTypeRegistered(const QString& type);
std::unique_ptr<Unit> makeUnit(Window& window, const UnitSpec& spec);

} // namespace yz::gui
