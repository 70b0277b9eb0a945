#include "net/browser.h"

#include "gui/window.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace yz::net {

std::unique_ptr<gui::Unit> makeWebBrowserUnit(gui::Window& w, const gui::UnitSpec& s); // webbrowser.cpp

bool BrowserUnit::isAllowedLocalFile(const QString& path) const
{
    const QString file = QFileInfo(path).absoluteFilePath();
    for (const QString& folder : localFolders_) {
        const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
        if (QDir::cleanPath(file).startsWith(f))
            return true;
    }
    return false;
}

FakeBrowserUnit::FakeBrowserUnit(gui::Window& w, const gui::UnitSpec& s) : BrowserUnit(w, s)
{
    setWidget(new QWidget);
}

void FakeBrowserUnit::navigate(const QString& address)
{
    setAddress(address);
    navigations << address;
}

namespace {
std::unique_ptr<gui::Unit> makeFake(gui::Window& w, const gui::UnitSpec& s)
{
    return std::make_unique<FakeBrowserUnit>(w, s);
}
} // namespace

void registerBrowserUnitType()
{
    if (!gui::isUnitTypeRegistered(QString::fromLatin1(kBrowserUnitType)))
        gui::registerUnitType(QString::fromLatin1(kBrowserUnitType), makeWebBrowserUnit);
}

void useFakeBrowserUnits()
{
    gui::registerUnitType(QString::fromLatin1(kBrowserUnitType), makeFake);
}

void useRealBrowserUnits()
{
    gui::registerUnitType(QString::fromLatin1(kBrowserUnitType), makeWebBrowserUnit);
}

} // namespace yz::net
