#pragma once
// Layout tables: windows, units and menus are described as data and built by the run time.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace yz::gui {

namespace unit_types {
inline constexpr const char* Label = "label";
inline constexpr const char* TransparentLabel = "transparentLabel";
inline constexpr const char* Button = "button";
inline constexpr const char* SuperButton = "superButton";
inline constexpr const char* EditBox = "editBox";
inline constexpr const char* SuperEditBox = "superEditBox";
inline constexpr const char* CheckBox = "checkBox";
inline constexpr const char* Radio = "radio";
inline constexpr const char* GroupBox = "groupBox";
inline constexpr const char* ListBox = "listBox";
inline constexpr const char* ComboBox = "comboBox";
inline constexpr const char* Slider = "slider";
inline constexpr const char* PictureBox = "pictureBox";
inline constexpr const char* StatusBar = "statusBar";
inline constexpr const char* Toolbar = "toolbar";
inline constexpr const char* Timer = "timer";
inline constexpr const char* CommonDialog = "commonDialog";
inline constexpr const char* BalloonTip = "balloonTip";
} // namespace unit_types

// Initial properties understood by the built-in unit types (keys of UnitSpec::props):
//  edit box:  "multiLine" bool, "readOnly" bool, "password" bool, "hScroll"/"vScroll" bool,
//             "entry" "free"|"number"|"wholeNumber"|"decimalText", "maxLength" int
//  list/combo: "items" QStringList, "selection" int
//  check/radio: "checked" bool
//  slider: "min", "max", "value" int
//  picture box: "picture" path (QString) or bytes (QByteArray)
//  status bar: "panels" QStringList
//  toolbar: see ToolbarEntrySpec below (UnitSpec::toolbar)
//  timer: "period" int (ms)
//  common dialog: "kind" "open"|"save", "title", "filter", "folder", "fileName", "suffix"
//  any unit: "visible" bool, "disabled" bool, "tooltip" QString, "fontFamily" QString,
//             "fontSize" int (points), "bold" bool, "textColor"/"backgroundColor" "#rrggbb",
//             "align" "left"|"center"|"right" (labels and edit boxes)
struct ToolbarEntrySpec {
    QString caption{};
    QString tooltip{};
    QString icon{}; // picture path or Qt resource; empty = none
    bool separator = false;
};

struct UnitSpec {
    QString name{}; // the unit's own name, as the windows' tables give it
    QString type{}; // one of unit_types or a registered extension type
    QString parent{}; // group box this unit sits in (its geometry is then relative to it)
    int left = 0, top = 0, width = 0, height = 0;
    QString caption{}; // caption or initial text
    QVariantMap props{};
    std::vector<ToolbarEntrySpec> toolbar{};
};

struct MenuSpec {
    QString caption{}; // kept verbatim ("&" included); paths use it
    QString name{}; // optional unit name; handlers may bind by it too
    bool separator = false;
    bool hidden = false;
    bool disabled = false;
    bool checked = false;
    QString shortcut{}; // QKeySequence text, e.g. "Ctrl+Z"
    std::vector<MenuSpec> items{};
};

struct WindowSpec {
    QString name{};
    QString caption{};
    int left = 0, top = 0, width = 0, height = 0; // width/height: client size of the layout
    bool borderless = false;
    bool hidden = false;
    bool disabled = false;
    bool fixedSize = false;
    bool alwaysOnTop = false;
    bool centered = false; // placed in the middle of the screen (left/top ignored)
    // Placed in the middle of the open window of this name once shown (left/top ignored), kept
    // on the screen; with none of that name open, as `centered`.
    QString centeredOver{};
    // A dialog window's keys: Enter clicks the confirming button `confirmUnit`, Escape the cancel
    // button `cancelUnit` (empty: the key does nothing of its own). Enter stays with a text of
    // several lines being edited; in any window a button with the focus answers it as itself.
    QString confirmUnit{};
    QString cancelUnit{};
    // Escape closes a window that has no cancel button as its close box does.
    bool escapeCloses = false;
    // A borderless window draws its own title strip: this many pixels at the top of the client
    // area, where a press on the window's surface (or on a unit that takes no mouse input)
    // drags the window. 0 = not draggable.
    int dragStrip = 0;
    QString icon{}; // picture path; empty = program icon
    QString background{}; // picture path; empty = none
    bool tileBackground = false; // the picture repeated over the client area instead of drawn once
    QString backgroundColor{}; // "#rrggbb"; empty = platform default
    std::vector<UnitSpec> units{};
    std::vector<MenuSpec> menus{};
    // A window that stays hidden behind the first window it opens (a main window behind its
    // login) makes its units and menus once that window has been drawn, or when first used if
    // sooner: building them would otherwise delay the first window's showing. Handlers bound by
    // unit or menu name meanwhile are bound once they exist.
    bool buildContentLater = false;
};

// One entry of a layout table: the unit's name, type (a unit_types name or a registered
// extension type), geometry, caption or initial text, and initial properties.
inline UnitSpec unitSpec(const QString& name, const char* type, int left, int top, int width, int height,
    const QString& caption = {}, QVariantMap props = {})
{
    UnitSpec u;
    u.name = name;
    u.type = QString::fromUtf8(type);
    u.left = left;
    u.top = top;
    u.width = width;
    u.height = height;
    u.caption = caption;
    u.props = std::move(props);
    return u;
}

} // namespace yz::gui
