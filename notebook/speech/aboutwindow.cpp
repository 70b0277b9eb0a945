// AboutWindow: the product's name, author and contacts; opened beside MainWindow.
#include "speechengines.h"

#include "globals.h"

#include "core/settings.h"
#include "gui/runtime.h"
#include "gui/window.h"
#include "windows.h"

namespace yz::notebook {

namespace {

const QString kAddressLabel = QStringLiteral("透明标签3");
const QString kCloseButton = QStringLiteral("超级按钮1");

gui::WindowSpec aboutWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kAboutWindow);
    s.caption = QStringLiteral("关于");
    s.width = 380;
    s.centered = true; // no place of its own: the middle of the screen, off the main window's menu
    s.height = 250;
    s.fixedSize = true;
    s.cancelUnit = kCloseButton;
    s.units = {
        clearLabel(QStringLiteral("透明标签1"), QStringLiteral("砚舟密码箱V1.0"), 87, 20, 200, 32),
        clearLabel(QStringLiteral("透明标签2"), QStringLiteral("作者：石溪"), 147, 57, 80, 24),
        clearLabel(QStringLiteral("透明标签4"), QStringLiteral("QQ:000000000"), 132, 80, 109, 24),
        clearLabel(kAddressLabel, QStringLiteral("电子信箱："), 82, 102, 209, 24),
        unit(gui::unit_types::SuperButton, kCloseButton, QStringLiteral("关  闭"), 158, 176, 57, 24),
    };
    return s;
}

void bindAboutWindow(gui::Window& w)
{
    // The address belongs to the layout; it is a setting only so that it is not in the code.
    w.on(gui::Event::Created, gui::SimpleHandler([&w] {
        w.unit(kAddressLabel)
            .setCaption(QStringLiteral("电子信箱：") + settings().value(QStringLiteral("about/contactAddress")));
    }));
    w.on(kCloseButton, gui::Event::Clicked, gui::SimpleHandler([&w] { gui::destroyWindow(w); }));
}

} // namespace

void registerAboutWindow()
{
    gui::registerWindowType(aboutWindowSpec(), bindAboutWindow);
}

} // namespace yz::notebook
