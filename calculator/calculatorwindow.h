#pragma once
// CalculatorWindow: the calculator's start-up window with its display, keypad, base radios,
// function keys and the launchers of the computation windows.
#include <QString>
#include <functional>

namespace yz::gui {
struct WindowSpec;
class Window;
} // namespace yz::gui

namespace yz::calc {

const yz::gui::WindowSpec& calculatorWindowSpec();
// Registers the window type with the GUI run time (once per process).
void registerCalculatorWindow();

// Launcher buttons ("矩阵运算按钮", "数据配置按钮", ...) open their windows through openers the
// computation windows install. A button without an opener loads the window type named in the
// launcher table when that type is registered, and otherwise does nothing.
void setLauncher(const QString& unitName, std::function<void()> open);
QString launcherWindowType(const QString& unitName);

// The text behind the window's "?".
QString calculatorDescriptionText();

} // namespace yz::calc
