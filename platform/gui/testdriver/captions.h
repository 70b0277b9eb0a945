#pragma once
// Whether the captions of labels, buttons, check boxes and radios fit their units in the font
// the run shows them in. Every registered window type is walked, so window types added later
// are checked without naming them.

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace yz::gui {
class Unit;
class Window;
} // namespace yz::gui

namespace yz::gui::test {

struct CaptionMisfit {
    QString window;
    QString unit;
    QString caption; // as shown (mnemonic marks taken out)
    QRect room; // where the unit draws its caption, in the unit's coordinates
    QRect ink; // where the caption's ink falls
    QString describe() const;
};

// The caption of one unit of an open window as it shows now; nullopt when it fits (or the unit
// shows no caption).
std::optional<CaptionMisfit> captionMisfit(const Window& w, const Unit& u);

// Builds each registered window type with only its caption units (and their group boxes) and
// measures every caption in the unit's own font. Needs a program run in progress.
std::vector<CaptionMisfit> captionMisfits();

} // namespace yz::gui::test
