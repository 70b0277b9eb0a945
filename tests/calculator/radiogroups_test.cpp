// Radios exclude each other by container: a set in a group box nested inside another group box
// with radios of its own, and a set on the client area, driven by clicks in a window of our own.
#include "gui/layout.h"
#include "gui/runtime.h"
#include "gui/testdriver/driver.h"

#include <gtest/gtest.h>
#include <map>

namespace yz::gui::test {
namespace {

UnitSpec radio(const char* name, const char* parent, int left, int top, bool checked = false)
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), unit_types::Radio, left, top, 80, 20, QString::fromUtf8(name),
        {{QStringLiteral("checked"), checked}});
    u.parent = QString::fromUtf8(parent);
    return u;
}

UnitSpec box(const char* name, const char* parent, int left, int top, int width, int height)
{
    UnitSpec u = unitSpec(QString::fromUtf8(name), unit_types::GroupBox, left, top, width, height);
    u.parent = QString::fromUtf8(parent);
    return u;
}

const QString kWindow = QStringLiteral("RadioSetsWindow");
const char* const kRadios[] = {"外1", "外2", "内1", "内2", "内3", "面1", "面2"};

// Clicks seen per radio in the current test.
std::map<QString, int>& clicks()
{
    static std::map<QString, int> c;
    return c;
}

void openRadioSetsWindow()
{
    clicks().clear();
    if (isWindowTypeRegistered(kWindow))
        return;
    WindowSpec s;
    s.name = kWindow;
    s.width = 400;
    s.height = 300;
    s.units = {
        box("外框", "", 10, 10, 300, 200),
        radio("外1", "外框", 10, 20, true),
        radio("外2", "外框", 100, 20),
        box("内框", "外框", 10, 50, 280, 100),
        radio("内1", "内框", 10, 20, true),
        radio("内2", "内框", 100, 20),
        radio("内3", "内框", 10, 50),
        radio("面1", "", 10, 220, true),
        radio("面2", "", 100, 220),
    };
    registerWindowType(s, [](Window& w) {
        for (const char* name : kRadios) {
            const QString n = QString::fromUtf8(name);
            w.on(n, Event::Clicked, [n] { ++clicks()[n]; });
        }
    });
}

TEST(RadioGroups, EachContainerIsASetOfItsOwn)
{
    openRadioSetsWindow();
    Harness h;
    h.afterStart([](Harness& hh) {
        Win w = hh.win(kWindow);
        ASSERT_TRUE(w);
        const struct {
            const char* click;
            const char* checked; // the radios checked afterwards, in kRadios order ("1" = checked)
        } steps[] = {
            {"外2", "0110010"},
            {"内3", "0100110"},
            {"面2", "0100101"},
            {"外1", "1000101"},
            {"内2", "1001001"},
            // A click on the radio already checked keeps it and still counts as a click.
            {"内2", "1001001"},
            {"面2", "1001001"},
        };
        for (const auto& s : steps) {
            w.unit(QString::fromUtf8(s.click)).click();
            QString seen;
            for (const char* name : kRadios)
                seen += w->unit(QString::fromUtf8(name)).checked() ? QLatin1Char('1') : QLatin1Char('0');
            EXPECT_EQ(seen, QString::fromLatin1(s.checked)) << "after a click on " << s.click;
        }
        exitProgram(0);
    });
    EXPECT_EQ(h.run(kWindow), 0);
    EXPECT_EQ(clicks()[QStringLiteral("内2")], 2);
    EXPECT_EQ(clicks()[QStringLiteral("面2")], 2);
    EXPECT_EQ(clicks()[QStringLiteral("外1")], 1);
    EXPECT_EQ(clicks()[QStringLiteral("内1")], 0);
}

TEST(RadioGroups, CodeWritesStayWithinTheSet)
{
    Harness h;
    openRadioSetsWindow();
    h.afterStart([](Harness& hh) {
        Win w = hh.win(kWindow);
        ASSERT_TRUE(w);
        w->unit(QStringLiteral("内3")).setChecked(true);
        EXPECT_FALSE(w->unit(QStringLiteral("内1")).checked());
        EXPECT_TRUE(w->unit(QStringLiteral("外1")).checked());
        EXPECT_TRUE(w->unit(QStringLiteral("面1")).checked());
        exitProgram(0);
    });
    EXPECT_EQ(h.run(kWindow), 0);
    EXPECT_TRUE(clicks().empty() || clicks()[QStringLiteral("内3")] == 0) << "a code write raised a click";
}

} // namespace
} // namespace yz::gui::test
