#pragma once
// Events a window or a unit can raise, and the argument block every handler receives.

#include <QString>
#include <functional>

namespace yz::gui {

enum class Event {
    // window events: fire for any cause
    Created,
    Shown,
    SizeChanged,
    PlacementChanged, // position moved or minimised/maximised/normal
    WillBeDestroyed,
    MayClose, // close box pressed; set args.veto to keep the window
    TrayEvent, // args.code 1, 2 or 3
    KeyDown, // key preview; args.code = key code, args.repeat for a held key's
    // repeated presses; set args.veto to swallow the key
    GotFocus, // window activated, or unit got keyboard focus
    // unit events: only user actions raise them
    Clicked, // buttons, check boxes, radios, menu items, toolbar (args.index)
    LeftPressed, // left mouse button went down; runs before Clicked, never cancels it.
    // Also a window event: a press on the window's own surface or on a unit
    // that takes no mouse input (label, picture box)
    CharInput, // args.code = one byte of the typed character; set args.veto to refuse it
    ContentChanged, // edit box text changed by typing
    SelectionChanged, // list/combo selection changed by the user (args.index)
    DoubleClicked, // list box item (args.index)
    ValueChanged, // slider moved by the user (args.index = new value)
    Tick, // timer unit period elapsed
};

struct EventArgs {
    int index = -1; // item/entry index where the event has one
    int code = 0; // character byte, key code, tray code
    bool veto = false; // handler refuses the character/key/close
    bool repeat = false; // KeyDown: the press repeats a key that is held down
};

using Handler = std::function<void(EventArgs&)>;
using SimpleHandler = std::function<void()>;

const char* eventName(Event e);

} // namespace yz::gui
