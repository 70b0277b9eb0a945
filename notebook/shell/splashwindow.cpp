// SplashWindow: shown over the login window at every start; it closes itself after 5000 ms or
// at a left click.
#include "windows.h"

#include "globals.h"
#include "mainwindow.h"

#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"

namespace yz::notebook {

namespace {

const QString kSplash = QStringLiteral("SplashWindow");

gui::WindowSpec splashWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = kSplash;
    // What the window list shows for it: the splash pictures carry the product's name.
    s.caption = QString::fromUtf8(kProductTitle);
    s.width = 500;
    s.height = 360;
    s.borderless = true;
    s.alwaysOnTop = true;
    s.units = {
        nonVisual(gui::unit_types::Timer, QStringLiteral("时钟1")),
        clearLabel(QStringLiteral("透明标签1"), QString(), 13, 328, 200, 13),
    };
    return s;
}

void initSplashWindow(gui::Window& w)
{
    centreOnScreen(w);
    w.setBackgroundPicture(splashPictureFor(gui::randomNumber(1, 5)));
    if (auto* timer = w.unitAs<gui::TimerUnit>(QStringLiteral("时钟1")))
        timer->setPeriod(5000);
    w.unit(QStringLiteral("透明标签1")).setCaption(QStringLiteral("当前版本号") + gVersionText);
}

void closeSplashOnClick(gui::Window& w)
{
    w.setAlwaysOnTop(false);
    gui::destroyWindow(w);
}

void bindSplashWindow(gui::Window& w)
{
    w.on(gui::Event::LeftPressed, gui::SimpleHandler([&w] { closeSplashOnClick(w); }));
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initSplashWindow(w); }));
    w.on(QStringLiteral("时钟1"), gui::Event::Tick, gui::SimpleHandler([&w] { gui::destroyWindow(w); }));
}

} // namespace

QString splashPictureFor(int draw)
{
    const int picture = draw <= 1 ? 1 : draw == 2 ? 2 : 3;
    return QStringLiteral(":/notebook/splash/%1.jpg").arg(picture);
}

void registerSplashWindow()
{
    gui::registerWindowType(splashWindowSpec(), bindSplashWindow);
}

} // namespace yz::notebook
