#pragma once
// Drives the real calculator window: a run of the whole program with the gui test driver, keys
// given as a script of captions ("1 2 + 3 =") and typed characters.
#include "calculator/calcglobals.h"
#include "calculator/calculatormain.h"
#include "calculator/calculatorwindow.h"
#include "gui/layout.h"
#include "gui/testdriver/desktop.h"
#include "gui/testdriver/driver.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace yz::calc::test {

using yz::gui::test::Harness;
using yz::gui::test::Win;

// Script words:
//   a caption of a key, radio or launcher ("7", "+/-", "C(归零)", "×", "\\", "十六进制") clicks
//   that unit; the title strip's buttons are "[?]", "[-]" and "[×]" (their captions repeat keys);
//   "k:TEXT" types TEXT into the display; "k:<Esc>", "k:<Enter>", "k:<BS>" press those keys.
inline QString unitForCaption(const QString& caption)
{
    const QStringList titleStrip = {
        QStringLiteral("帮助按钮"), QStringLiteral("最小化按钮"), QStringLiteral("关闭按钮")};
    if (caption.size() == 3 && caption.startsWith(QLatin1Char('[')) && caption.endsWith(QLatin1Char(']'))) {
        for (const QString& name : titleStrip)
            for (const yz::gui::UnitSpec& u : calculatorWindowSpec().units)
                if (u.name == name && u.caption == caption.mid(1, 1))
                    return u.name;
        return QString();
    }
    for (const yz::gui::UnitSpec& u : calculatorWindowSpec().units)
        if (u.caption == caption && !titleStrip.contains(u.name) && u.type != yz::gui::unit_types::EditBox)
            return u.name;
    return QString();
}

inline bool play(Win& w, const QString& script)
{
    const QStringList words = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (word.startsWith(QStringLiteral("k:"))) {
            const QString t = word.mid(2);
            auto display = w.unit(QStringLiteral("显示编辑框"));
            if (t == QStringLiteral("<Esc>"))
                display.key(Qt::Key_Escape);
            else if (t == QStringLiteral("<Enter>"))
                display.key(Qt::Key_Return);
            else if (t == QStringLiteral("<BS>"))
                display.key(Qt::Key_Backspace);
            else
                display.type(t);
            continue;
        }
        const QString name = unitForCaption(word);
        if (name.isEmpty()) {
            ADD_FAILURE() << "no key with caption " << word.toStdString();
            return false;
        }
        if (!w.unit(name).click())
            return false;
    }
    return true;
}

inline QString displayOf(Win& w)
{
    return w->unit(QStringLiteral("显示编辑框")).text();
}

// One run of the calculator in a fresh run folder, on a desktop that names a viewer for plain
// text; `settings` (when given) is written as the settings file before the start.
class CalcRun {
public:
    explicit CalcRun(std::optional<QByteArray> settings = std::nullopt)
    {
        if (settings) {
            QFile f(h.runFolder() + QStringLiteral("/配置.ini"));
            if (f.open(QIODevice::WriteOnly))
                f.write(*settings);
        }
        prepareCalculatorRun(h.options());
    }
    // Plays the script inside the run, then lets `check` look at the window; returns the exit code.
    int run(const QString& script, std::function<void(Win&)> check = {})
    {
        h.afterStart([&](Harness& hh) {
            Win w = hh.win(QStringLiteral("CalculatorWindow"));
            ASSERT_TRUE(w);
            play(w, script);
            if (check)
                check(w);
        });
        return h.run(QStringLiteral("CalculatorWindow"));
    }
    yz::gui::test::DesktopFixture desktop{true};
    Harness h;
};

} // namespace yz::calc::test
