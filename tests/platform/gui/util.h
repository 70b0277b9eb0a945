#pragma once
// Small builders for the test windows.

#include "gui/testdriver/driver.h"

#include <gtest/gtest.h>

namespace yz::gui::testutil {

using yz::gui::unitSpec;

inline WindowSpec windowSpec(const QString& name, std::vector<UnitSpec> units = {}, int w = 300, int h = 200)
{
    WindowSpec s;
    s.name = name;
    s.caption = name;
    s.left = 10;
    s.top = 10;
    s.width = w;
    s.height = h;
    s.units = std::move(units);
    return s;
}

inline UnitSpec button(const QString& name, int top = 10)
{
    return unitSpec(name, unit_types::Button, 10, top, 80, 24, name);
}

} // namespace yz::gui::testutil

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
