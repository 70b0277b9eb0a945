#pragma once
// FourierWindow: opened modally by the calculator's "傅立叶变换" launcher.
#include <QString>
#include <QStringList>

namespace yz::gui {
struct WindowSpec;
}

namespace yz::calc {

const yz::gui::WindowSpec& fourierWindowSpec();
// The sampling windows of the windowed transform, by type 0..5.
QStringList fourierWindowNames();
// The text behind the window's "?".
QString fourierHelpText();

} // namespace yz::calc
