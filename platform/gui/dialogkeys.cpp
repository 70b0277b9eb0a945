// Enter and Escape in a dialog window: the window's layout names the button each one presses.
// Buttons are never default (a window is no QDialog), so nothing else would take the keys.
#include "gui/detail.h"
#include "gui/units.h"
#include "gui/window.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace yz::gui::detail {

namespace {

// A text of several lines being edited keeps Enter: it is a new line there.
bool takesEnter(QWidget* receiver)
{
    for (QWidget* w = receiver; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* t = qobject_cast<QTextEdit*>(w))
            return !t->isReadOnly();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            return !t->isReadOnly();
    }
    return false;
}

QAbstractButton* buttonOf(Window& w, const QString& unit)
{
    auto* b = unit.isEmpty() ? nullptr : w.unitAs<ButtonUnit>(unit);
    return b ? b->button() : nullptr;
}

} // namespace

bool dialogKey(Window& w, QWidget* receiver, const QKeyEvent& k)
{
    const WindowSpec& s = w.spec();
    const bool enter = k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter;
    const bool escape = k.key() == Qt::Key_Escape;
    if ((!enter && !escape) || (k.modifiers() & ~Qt::KeypadModifier) || (enter && takesEnter(receiver)))
        return false;
    if (escape && s.cancelUnit.isEmpty()) {
        if (!s.escapeCloses)
            return false;
        if (!k.isAutoRepeat())
            w.widget()->close();
        return true;
    }
    // A button the user tabbed to (or pressed) answers Enter as itself, in every window, as on
    // the platform the programs come from: Enter on 取消 never confirms.
    QAbstractButton* target = nullptr;
    if (auto* focused = qobject_cast<QPushButton*>(receiver); enter && focused && focused->window() == w.widget())
        target = focused;
    if (!target)
        target = buttonOf(w, enter ? s.confirmUnit : s.cancelUnit);
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    // A held key presses once.
    if (!k.isAutoRepeat())
        target->click();
    return true;
}

} // namespace yz::gui::detail
