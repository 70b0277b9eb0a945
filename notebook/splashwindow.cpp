// SplashWindow: shown over the login window at every start; it closes itself after 5000 ms or
// at a left click.
#include "windows.h"

#include "globals.h"

#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"

#include <QEvent>
#include <QMouseEvent>

namespace yz::notebook {

namespace {

const QString kSplash = QStringLiteral("SplashWindow");

gui::WindowSpec splashWindowSpec() {
    using namespace layout;
    gui::WindowSpec s;
    s.name = kSplash;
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

void initSplashWindow(gui::Window& w) {
    centreOnScreen(w);
    w.setBackgroundPicture(splashPictureFor(gui::randomNumber(1, 5)));
    if (auto* timer = w.unitAs<gui::TimerUnit>(QStringLiteral("时钟1"))) timer->setPeriod(5000);
    w.unit(QStringLiteral("透明标签1")).setCaption(QStringLiteral("当前版本号") + gVersionText);
}

void closeSplashOnClick(gui::Window& w) {
    w.setAlwaysOnTop(false);
    gui::destroyWindow(w);
}

// A left press anywhere on the picture closes the splash.
class LeftPressWatcher : public QObject {
public:
    LeftPressWatcher(gui::Window& w) : QObject(w.widget()), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
            w_.alive()) {
            closeSplashOnClick(w_);
            return true;
        }
        return false;
    }

private:
    gui::Window& w_;
};

void bindSplashWindow(gui::Window& w) {
    if (w.widget()) {
        auto* watcher = new LeftPressWatcher(w);
        w.widget()->installEventFilter(watcher);
        if (w.client()) w.client()->installEventFilter(watcher);
    }
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initSplashWindow(w); }));
    w.on(QStringLiteral("时钟1"), gui::Event::Tick, gui::SimpleHandler([&w] { gui::destroyWindow(w); }));
}

}  // namespace

QString splashPictureFor(int draw) {
    const int picture = draw <= 1 ? 1 : draw == 2 ? 2 : 3;
    return QStringLiteral(":/notebook/splash/%1.jpg").arg(picture);
}

void registerSplashWindow() { gui::registerWindowType(splashWindowSpec(), bindSplashWindow); }

}  // namespace yz::notebook
