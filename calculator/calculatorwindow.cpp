/*
 * Describes the calculator window and wires it to the key routines. buildSpec lays out every unit
 * by name and position once. bindCalculatorWindow links each unit's events to a CalculatorKeys
 * object, which reaches the window through a WindowHost adapter. On creation the settings file is
 * read into globals() before the keys start. Launcher buttons open other windows: first through an
 * opener given to setLauncher, otherwise by loading the window type that launcherTable names, if
 * that type is registered. Event handlers find units by these names, so a name here must match the
 * one in baseKeyTable and in the bindings.
 */
#include "calculator/calculatorwindow.h"

#include "calculator/calcglobals.h"
#include "calculator/calckeys.h"
#include "calculator/helptext.h"
#include "calculator/settingsfile.h"
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <map>
#include <memory>

namespace yz::calc {

using namespace yz::gui;

namespace {

// Unit names arrive as UTF-8 literals and become QStrings here.
UnitSpec unit(
    const char* name, const char* type, int l, int t, int w, int h, const QString& caption = {}, QVariantMap props = {})
{
    return unitSpec(QString::fromUtf8(name), type, l, t, w, h, caption, std::move(props));
}

// Keys default to 41 by 23, the size of the keypad and function keys.
UnitSpec key(const char* name, int l, int t, const char* caption, int w = 41, int h = 23)
{
    return unit(name, unit_types::SuperButton, l, t, w, h, QString::fromUtf8(caption));
}

WindowSpec buildSpec()
{
    WindowSpec s;
    s.name = QStringLiteral("CalculatorWindow");
    s.caption = QStringLiteral("砚舟科学型计算器");
    s.width = 542;
    s.height = 390;
    s.borderless = true;
    s.fixedSize = true;
    // No frame to move it by: it opens in the middle of the screen, clear of the notebook's
    // menus and toolbar, and its drawn title strip drags it.
    s.centered = true;
    // The top 24 pixels of the window act as the handle for dragging it.
    s.dragStrip = 24;
    s.icon = QStringLiteral(":/calculator/icon.png");
    s.background = QStringLiteral(":/calculator/background.png");
    auto& u = s.units;

    // Title strip.
    u.push_back(unit("图片框1", unit_types::PictureBox, -7, -6, 23, 24, {},
        {{QStringLiteral("picture"), QStringLiteral(":/calculator/icon.png")}}));
    u.push_back(
        unit("标签1", unit_types::TransparentLabel, 5, 4, 532, 15, QStringLiteral("砚 舟 科 学 型 计 算 器 V1.0")));
    u.push_back(key("帮助按钮", 493, 4, "?", 14, 15));
    u.push_back(key("最小化按钮", 508, 4, "-", 14, 15));
    u.push_back(key("关闭按钮", 523, 4, "×", 14, 15));

    // Display.
    u.push_back(unit("显示编辑框", unit_types::EditBox, 12, 32, 517, 90, QStringLiteral("0"),
        {{QStringLiteral("multiLine"), true}, {QStringLiteral("readOnly"), true}}));

    // Launcher row between two thin separators.
    u.push_back(unit("标签3", unit_types::Label, 10, 138, 522, 4));
    const char* launchers[][2] = {{"算式解析按钮", "算式解析"}, {"曲线拟合按钮", "曲线拟合"},
        {"联立方程按钮", "联立方程"}, {"概要统计按钮", "概要统计"}, {"微积分按钮", "微积分"},
        {"复数运算按钮", "复数运算"}, {"矩阵运算按钮", "矩阵运算"}, {"傅立叶变换按钮", "傅立叶变换"}};
    // The eight launchers sit side by side, 65 wide from x 11: the last starts at 466 and ends at
    // 531. The separators at y 138 and 161 enclose the row from 142 to 161.
    int left = 11;
    for (const auto& l : launchers) {
        u.push_back(key(l[0], left, 142, l[1], 65, 19));
        left += 65;
    }
    u.push_back(unit("标签2", unit_types::Label, 10, 161, 522, 4));

    // Base radios.
    u.push_back(unit("十六进制单选框", unit_types::Radio, 12, 176, 75, 19, QStringLiteral("十六进制")));
    u.push_back(unit("十进制单选框", unit_types::Radio, 93, 176, 59, 19, QStringLiteral("十进制")));
    u.push_back(unit("八进制单选框", unit_types::Radio, 158, 176, 56, 19, QStringLiteral("八进制")));
    u.push_back(unit("二进制单选框", unit_types::Radio, 222, 176, 58, 19, QStringLiteral("二进制")));

    // Clear keys.
    u.push_back(key("退格按钮", 304, 178, "Backspace", 67, 24));
    u.push_back(key("清除按钮", 382, 178, "CE", 67, 24));
    u.push_back(key("删除按钮", 460, 178, "C(归零)", 67, 24));

    // Function keys.
    u.push_back(key("数据配置按钮", 17, 210, "数据配置", 88, 23));
    u.push_back(key("N次方按钮", 16, 242, "x^y"));
    u.push_back(key("立方按钮", 16, 271, "x^3"));
    u.push_back(key("平方按钮", 16, 300, "X^2"));
    u.push_back(key("取绝对值按钮", 64, 242, "Abs"));
    u.push_back(key("角弧度按钮", 64, 271, "C/R"));
    u.push_back(key("求余按钮", 113, 210, "Mod"));
    u.push_back(key("取整按钮", 112, 242, "Int"));
    u.push_back(key("求余切按钮", 112, 271, "Cotan"));
    u.push_back(key("正弦按钮", 160, 210, "Sin"));
    u.push_back(key("余弦按钮", 160, 242, "Cos"));
    u.push_back(key("求正切按钮", 160, 271, "Tan"));

    // Keypad.
    const int cols[] = {257, 303, 349, 395, 441, 486};
    const int rows[] = {209, 241, 273, 305};
    const char* grid[4][6][2] = {
        {{"数字7按钮", "7"}, {"数字8按钮", "8"}, {"数字9按钮", "9"}, {"除按钮", "/"}, {"数字A按钮", "A"},
            {"数字C按钮", "C"}},
        {{"数字4按钮", "4"}, {"数字5按钮", "5"}, {"数字6按钮", "6"}, {"乘按钮", "×"}, {"数字B按钮", "B"},
            {"数字D按钮", "D"}},
        {{"数字1按钮", "1"}, {"数字2按钮", "2"}, {"数字3按钮", "3"}, {"减按钮", "-"}, {"整除按钮", "\\"},
            {"数字E按钮", "E"}},
        {{"数字0按钮", "0"}, {"正负号按钮", "+/-"}, {"小数点按钮", "."}, {"加按钮", "+"}, {"等号按钮", "="},
            {"数字F按钮", "F"}},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            u.push_back(key(grid[r][c][0], cols[c], rows[r], grid[r][c][1]));
    return s;
}

// Launcher button -> the window it opens.
const std::map<QString, QString>& launcherTable()
{
    // The eight launcher-row buttons and the data configuration button make nine entries. Two
    // pairs of buttons share a window type.
    static const std::map<QString, QString> t = {
        {QStringLiteral("数据配置按钮"), QStringLiteral("DataConfigWindow")},
        {QStringLiteral("矩阵运算按钮"), QStringLiteral("MatrixWindow")},
        {QStringLiteral("联立方程按钮"), QStringLiteral("EquationsStatisticsWindow")},
        {QStringLiteral("概要统计按钮"), QStringLiteral("EquationsStatisticsWindow")},
        {QStringLiteral("傅立叶变换按钮"), QStringLiteral("FourierWindow")},
        {QStringLiteral("算式解析按钮"), QStringLiteral("ExpressionFittingWindow")},
        {QStringLiteral("曲线拟合按钮"), QStringLiteral("ExpressionFittingWindow")},
        {QStringLiteral("微积分按钮"), QStringLiteral("CalculusWindow")},
        {QStringLiteral("复数运算按钮"), QStringLiteral("ComplexWindow")},
    };
    return t;
}

std::map<QString, std::function<void()>>& openers()
{
    // Filled only through setLauncher; an entry holding an empty function falls back to the table.
    static std::map<QString, std::function<void()>> m;
    return m;
}

void openLauncher(const QString& unitName)
{
    const auto it = openers().find(unitName);
    if (it != openers().end() && it->second) {
        it->second();
        return;
    }
    const QString type = launcherWindowType(unitName);
    // An unknown button or an unregistered type opens nothing.
    if (!type.isEmpty() && isWindowTypeRegistered(type))
        loadWindow(type, true);
}

// The window seen by the key routines.
class WindowHost : public CalculatorHost {
public:
    explicit WindowHost(Window& w) : w_(w) { }
    // Every call looks the unit up by name again, so the host holds no unit pointers.
    QString display() const override { return w_.unit(QStringLiteral("显示编辑框")).text(); }
    void setDisplay(const QString& text) override { w_.unit(QStringLiteral("显示编辑框")).setText(text); }
    void refocusDisplay() override
    {
        Unit& d = w_.unit(QStringLiteral("显示编辑框"));
        d.setFocus();
        d.setSelectionStart(-1);
    }
    bool baseChecked(int base) const override { return w_.unit(baseRadioName(base)).checked(); }
    void setBaseChecked(int base, bool checked) override { w_.unit(baseRadioName(base)).setChecked(checked); }
    void setKeyEnabled(const QString& unitName, bool enabled) override { w_.unit(unitName).setEnabled(enabled); }
    void message(const QString& text) override { messageBox(text); }

private:
    Window& w_;
};

// host is declared before keys, so keys is destroyed first; CalculatorKeys holds a reference to
// the host, which must outlive it.
struct WindowParts {
    std::unique_ptr<WindowHost> host;
    std::unique_ptr<CalculatorKeys> keys;
};

void bindCalculatorWindow(Window& w)
{
    auto parts = std::make_shared<WindowParts>();
    parts->host = std::make_unique<WindowHost>(w);
    parts->keys = std::make_unique<CalculatorKeys>(*parts->host);
    // Every handler holds the window's key state alive for as long as the handler exists.
    const std::shared_ptr<CalculatorKeys> k(parts, parts->keys.get());
    const std::shared_ptr<WindowHost> host(parts, parts->host.get());

    w.on(Event::Created, [&w, k] {
        Unit& display = w.unit(QStringLiteral("显示编辑框"));
        display.setBackgroundColor(QStringLiteral("#e6f2f2"));
        for (const char* line : {"标签2", "标签3"})
            w.unit(QString::fromUtf8(line)).setBackgroundColor(QStringLiteral("#8fb8bc"));

        // The settings are stored in globals() before start(), and before any key can run a
        // division or a trigonometric function.
        const QString path = settingsFilePath();
        ensureSettingsFile(path);
        const CalculatorSettings s = readSettingsFile(path);
        globals().gPrecision = s.precision;
        globals().gDecimalPlaces = s.decimalPlaces;
        k->start();
    });
    w.on(Event::GotFocus, [host] { host->refocusDisplay(); });
    // The display is read-only: every typed character goes to the entry routine, never into it.
    w.on(QStringLiteral("显示编辑框"), Event::CharInput, [k](EventArgs& a) {
        // onDisplayCharInput always returns false, so every typed character is vetoed.
        if (!k->onDisplayCharInput(a.code))
            a.veto = true;
    });

    for (char d = '0'; d <= '9'; ++d)
        w.on(QStringLiteral("数字%1按钮").arg(QLatin1Char(d)), Event::Clicked,
            [k, d] { k->enterDigit(QLatin1Char(d)); });
    for (char d = 'A'; d <= 'F'; ++d)
        w.on(QStringLiteral("数字%1按钮").arg(QLatin1Char(d)), Event::Clicked,
            [k, d] { k->enterDigit(QLatin1Char(d)); });

    const std::pair<const char*, void (CalculatorKeys::*)()> keys[] = {
        {"小数点按钮", &CalculatorKeys::enterDecimalPoint},
        {"正负号按钮", &CalculatorKeys::toggleSign},
        {"退格按钮", &CalculatorKeys::backspaceDisplay},
        {"清除按钮", &CalculatorKeys::clearEntry},
        {"删除按钮", &CalculatorKeys::clearAll},
        {"加按钮", &CalculatorKeys::pressAdd},
        {"减按钮", &CalculatorKeys::pressSubtract},
        {"乘按钮", &CalculatorKeys::pressMultiply},
        {"除按钮", &CalculatorKeys::pressDivide},
        {"整除按钮", &CalculatorKeys::pressIntegerDivide},
        {"求余按钮", &CalculatorKeys::pressModulo},
        {"N次方按钮", &CalculatorKeys::pressPower},
        {"等号按钮", &CalculatorKeys::evaluateEquals},
        {"平方按钮", &CalculatorKeys::applySquare},
        {"立方按钮", &CalculatorKeys::applyCube},
        {"取绝对值按钮", &CalculatorKeys::applyAbs},
        {"取整按钮", &CalculatorKeys::applyIntegerPart},
        {"正弦按钮", &CalculatorKeys::applySine},
        {"余弦按钮", &CalculatorKeys::applyCosine},
        {"求正切按钮", &CalculatorKeys::applyTangent},
        {"求余切按钮", &CalculatorKeys::applyCotangent},
        {"角弧度按钮", &CalculatorKeys::toggleAngleUnit},
    };
    for (const auto& [name, fn] : keys)
        w.on(QString::fromUtf8(name), Event::Clicked, [k, fn] { ((*k).*fn)(); });

    for (int base : {16, 10, 8, 2})
        w.on(baseRadioName(base), Event::Clicked, [k, base] { k->switchToBase(base); });

    w.on(QStringLiteral("帮助按钮"), Event::Clicked, [] { showTextInNotepad(calculatorDescriptionText()); });
    w.on(QStringLiteral("最小化按钮"), Event::Clicked, [&w] { w.setPlacement(Placement::Minimized); });
    w.on(QStringLiteral("关闭按钮"), Event::Clicked, [&w] { destroyWindow(w); });

    for (const auto& [unitName, type] : launcherTable()) {
        (void)type;
        // Copied so the handler keeps its own name after the loop ends.
        const QString name = unitName;
        w.on(name, Event::Clicked, [name, host] {
            openLauncher(name);
            // Focus returns to the display after the launcher call returns, so typing goes on
            // reaching the entry routine.
            host->refocusDisplay();
        });
    }
}

} // namespace

const WindowSpec& calculatorWindowSpec()
{
    // Built on first use and kept for the rest of the process.
    static const WindowSpec spec = buildSpec();
    return spec;
}

void registerCalculatorWindow()
{
    // The check makes a second registration call do nothing.
    if (!isWindowTypeRegistered(QStringLiteral("CalculatorWindow")))
        registerWindowType(calculatorWindowSpec(), bindCalculatorWindow);
}

void setLauncher(const QString& unitName, std::function<void()> open)
{
    // Replaces any earlier opener set for the same button.
    openers()[unitName] = std::move(open);
}

QString launcherWindowType(const QString& unitName)
{
    const auto it = launcherTable().find(unitName);
    // An empty text means the button opens no window type.
    return it == launcherTable().end() ? QString() : it->second;
}

QString calculatorDescriptionText()
{
    // Lines end in CR LF.
    return QStringLiteral("云笺科学计算器是一款非常实用的科学计算器软件。\r\n"
                          "能完成16进制，10进制，8进制，2进制互相之间的转换。\r\n"
                          "能完成平方，立方，N次方的运算。\r\n"
                          "能正弦，余弦，正切，余切，求余，取整，取绝对值，角弧度转换等运算。\r\n"
                          "\r\n"
                          "同时能够进行算式解析，曲线拟合，联立方程，概要统计，微积分，复数运算\r\n"
                          "矩阵运算，傅立叶变换等常用计算器所没有的功能。\r\n");
}

} // namespace yz::calc
