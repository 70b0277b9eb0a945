/*
 * Builds and registers a small fixed-size window whose two edit boxes show the settings file's two
 * values and, on confirm, check them, write them back and copy them into the program-wide globals.
 * buildSpec describes the units once. bindDataConfigWindow fills the boxes from the file when the
 * window is created and routes the buttons either to saveDataConfig or to closing. saveDataConfig
 * runs checkValues, then the file-exists test, then the write, and stops at the first step that
 * fails, leaving the window open.
 */
#include "calculator/dataconfigwindow.h"

#include "calculator/calcglobals.h"
#include "calculator/parts.h"
#include "calculator/settingsfile.h"
#include "core/fileops.h"
#include "core/numtext.h"
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/window.h"

#include <optional>

namespace yz::calc {

using namespace yz::gui;

namespace {

const QString kWindowName = QStringLiteral("DataConfigWindow");
// Every lookup through w.unit goes by name, so these texts must equal the unit names given in
// buildSpec.
const QString kPrecisionBox = QStringLiteral("计算精度编辑框");
const QString kPlacesBox = QStringLiteral("小数保留位数编辑框");
const QString kGroup = QStringLiteral("分组框");

// Converts the UTF-8 name and caption for unitSpec and sets the parent; units given kGroup as
// parent sit inside the group box.
UnitSpec unit(const char* name, const char* type, int l, int t, int w, int h, const char* caption = "",
    const QString& parent = {})
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), type, l, t, w, h, QString::fromUtf8(caption));
    u.parent = parent;
    return u;
}

WindowSpec buildSpec()
{
    WindowSpec s;
    s.name = kWindowName;
    s.caption = QStringLiteral("数据配置");
    s.width = 255;
    s.height = 168;
    s.borderless = true;
    s.fixedSize = true;
    s.centered = true;
    s.dragStrip = 15;
    s.cancelUnit = QStringLiteral("取消按钮");
    s.backgroundColor = QStringLiteral("#cfebec");
    auto& u = s.units;
    u.push_back(unit("标签3", unit_types::Label, 1, 0, 253, 15, "数据配置"));
    u.push_back(unit("关闭按钮", unit_types::SuperButton, 240, 1, 15, 14, "×"));
    u.push_back(unit("分组框", unit_types::GroupBox, 8, 17, 240, 144));
    u.push_back(unit("计算精度标签", unit_types::TransparentLabel, 22, 23, 56, 24, "计算精度", kGroup));
    u.push_back(unit("计算精度编辑框", unit_types::EditBox, 108, 24, 107, 18, "", kGroup));
    u.push_back(unit("小数保留位数标签", unit_types::TransparentLabel, 22, 59, 74, 24, "小数保留位数", kGroup));
    u.push_back(unit("小数保留位数编辑框", unit_types::EditBox, 108, 62, 107, 18, "", kGroup));
    u.push_back(unit("确定按钮", unit_types::SuperButton, 39, 106, 66, 18, "确 定", kGroup));
    u.push_back(unit("取消按钮", unit_types::SuperButton, 136, 106, 66, 18, "取 消", kGroup));
    return s;
}

// What checkValues hands back for the first rule the two texts break.
struct Refusal {
    QString message;
    QString focus; // box that gets the keyboard focus afterwards; "" = none
};

// The checks before anything is written, in the order the user meets their messages.
std::optional<Refusal> checkValues(const QString& precision, const QString& places)
{
    const QString minus = QStringLiteral("-");
    const QString point = QStringLiteral(".");
    // With both boxes empty only the precision message shows, and the precision box gets the
    // focus.
    if (precision.isEmpty())
        return Refusal{QStringLiteral("数据不能为空"), kPrecisionBox};
    if (places.isEmpty())
        return Refusal{QStringLiteral("数据不能为空"), kPlacesBox};
    // Sign and point are rejected by the text alone, before any conversion, so "-0" and "3.0" are
    // refused even though their numbers would pass the limit.
    if (precision.contains(minus))
        return Refusal{QStringLiteral("计算精度不能为负数"), {}};
    if (precision.contains(point))
        return Refusal{QStringLiteral("计算精度不能为小数"), {}};
    if (places.contains(minus))
        return Refusal{QStringLiteral("小数保留位数不能为负数"), {}};
    if (places.contains(point))
        return Refusal{QStringLiteral("小数保留位数不能为小数"), {}};
    // The margin lets exactly 50 through whatever the text's rounding.
    if (yz::textToNumber(precision) - kMaxSettingValue > 1e-7)
        return Refusal{QStringLiteral("计算精度不能大于50"), {}};
    if (yz::textToNumber(places) - kMaxSettingValue > 1e-7)
        return Refusal{QStringLiteral("小数保留位数不能大于50"), {}};
    return std::nullopt;
}

void saveDataConfig(Window& w)
{
    const QString precision = w.unit(kPrecisionBox).text();
    const QString places = w.unit(kPlacesBox).text();
    if (const auto refusal = checkValues(precision, places)) {
        messageBox(refusal->message);
        if (!refusal->focus.isEmpty())
            w.unit(refusal->focus).setFocus();
        return;
    }
    // The file is made only at the calculator's start; one that went away is not made again.
    const QString path = settingsFilePath();
    if (!yz::fileExists(path)) {
        messageBox(QStringLiteral("没有找到配置文件，请确认文件存在"));
        return;
    }
    // The globals change only after the write succeeded, so a failed write leaves the values in
    // use untouched.
    if (!writeSettingsFile(path, CalculatorSettings{precision, places})) {
        messageBox(QStringLiteral("更新数据失败"));
        return;
    }
    globals().gPrecision = precision;
    globals().gDecimalPlaces = places;
    messageBox(QStringLiteral("更新数据成功"));
    // The window closes only on success; every refusal returns earlier and keeps the entered text
    // for correction.
    destroyWindow(w);
}

void bindDataConfigWindow(Window& w)
{
    // The boxes show what the file holds, which may differ from the values in use.
    w.on(Event::Created, [&w] {
        const CalculatorSettings s = readSettingsFile(settingsFilePath());
        w.unit(kPrecisionBox).setText(s.precision);
        w.unit(kPlacesBox).setText(s.decimalPlaces);
    });
    w.on(QStringLiteral("确定按钮"), Event::Clicked, [&w] { saveDataConfig(w); });
    w.on(QStringLiteral("取消按钮"), Event::Clicked, [&w] { destroyWindow(w); });
    w.on(QStringLiteral("关闭按钮"), Event::LeftPressed, [&w] { destroyWindow(w); });
}

} // namespace

const WindowSpec& dataConfigWindowSpec()
{
    // Built on the first call and shared by every later one.
    static const WindowSpec spec = buildSpec();
    return spec;
}

void registerDataConfigWindow()
{
    // Pairs the shared spec with bindDataConfigWindow, which attaches the handlers to a window of
    // that type.
    registerWindowType(dataConfigWindowSpec(), bindDataConfigWindow);
}

} // namespace yz::calc
