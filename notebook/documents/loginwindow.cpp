// LoginWindow: the gate before MainWindow. It opens the store, shows the splash and checks the
// typed login name and password against the account record.
#include "windows.h"

#include "commandnames.h"
#include "commands.h"
#include "globals.h"
#include "mainwindow.h"
#include "storeaccess.h"

#include "core/settings.h"
#include "gui/runtime.h"
#include "gui/window.h"
#include "store/passwordform.h"
#include "store/privatestore.h"

#include <sodium.h>

namespace yz::notebook {

namespace {

const QString kLogin = QStringLiteral("LoginWindow");

// Secrets live as short as possible and are wiped once compared.
struct WipedBytes {
    WipedBytes() = default;
    explicit WipedBytes(const QString& s) : bytes(s.toUtf8()) { }
    ~WipedBytes() { sodium_memzero(bytes.data(), std::size_t(bytes.size())); }
    QByteArray bytes;
};

gui::WindowSpec loginWindowSpec()
{
    gui::WindowSpec s;
    s.name = kLogin;
    s.caption = QStringLiteral("用户登录");
    s.width = 380;
    s.height = 251;
    using namespace layout;
    s.units = {
        clearLabel(QStringLiteral("透明标签2"), QStringLiteral("用户："), 65, 56, 40, 24),
        editBox(QStringLiteral("编辑框1"), 103, 56, 201, 24),
        clearLabel(QStringLiteral("透明标签1"), QStringLiteral("密码："), 65, 120, 40, 24),
        editBox(QStringLiteral("编辑框2"), 101, 118, 201, 24, true),
        button(QStringLiteral("按钮1"), QStringLiteral("确定"), 74, 176, 56, 24),
        button(QStringLiteral("按钮2"), QStringLiteral("清除"), 158, 176, 56, 24),
        button(QStringLiteral("按钮3"), QStringLiteral("关闭"), 242, 176, 56, 24),
        nonVisual(gui::unit_types::CommonDialog, QStringLiteral("通用对话框1")),
    };
    return s;
}

void openStoreAtLogin(gui::Window& login)
{
    centreOnScreen(login);
    if (gui::Window* main = gui::window(QString::fromUtf8(kMainWindow))) {
        main->setVisible(false);
        main->setEnabled(false);
    }
    login.unit(QStringLiteral("编辑框1")).setFocus();
    // A store that another copy holds or that lacks a file is told at once, before any window
    // shows; the key is derived behind the login window.
    if (!beginOpeningPrivateStore())
        repairStoreAtStart(login);
}

// Whoever needs the open store first (the splash its version label, 确定 the account record)
// waits for it here; a store that did not open ends in the repair.
bool storeOpened(gui::Window& login)
{
    if (!finishOpeningPrivateStore()) {
        repairStoreAtStart(login);
        return false;
    }
    if (gui::Window* main = gui::window(QString::fromUtf8(kMainWindow)))
        main->setCaption(QStringLiteral("砚舟密码箱 ") + gVersionText);
    return true;
}

void showSplashAtLogin(gui::Window& login)
{
    if (storeOpened(login))
        launchWindow(QStringLiteral("SplashWindow"), true);
}

void checkLogin(gui::Window& login)
{
    if (!storeOpened(login))
        return;
    PrivateStore* s = store();
    s->storeFirst();
    if (gFailedLogins >= 2) {
        gui::messageBox(
            QStringLiteral("非法用户！！·￥·#%￥·#"), gui::Buttons::Ok, gui::Icon::Warning, QStringLiteral("非法用户"));
        s->storeClose(QStringLiteral("data"));
        gui::exitProgram(0);
        return;
    }
    // A name or password that does not open is damage, never an empty account.
    const std::optional<QByteArray> user = s->storeTryReadField(Field::user);
    if (!user) {
        repairStoreAtStart(login);
        return;
    }
    const QString storedUser = QString::fromUtf8(*user);
    WipedBytes storedPassword;
    bool ok = false;
    if (login.unit(QStringLiteral("编辑框1")).text() == storedUser) {
        std::optional<QByteArray> stored = s->storeTryReadField(Field::password);
        if (!stored) {
            repairStoreAtStart(login);
            return;
        }
        storedPassword.bytes = *stored;
        sodium_memzero(stored->data(), std::size_t(stored->size()));
        WipedBytes typed(login.unit(QStringLiteral("编辑框2")).text());
        ok = loginPasswordMatches(storedPassword.bytes, typed.bytes);
    }
    if (!ok) {
        gui::messageBox(
            QStringLiteral("用户名、密码错误！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("出错啦"));
        ++gFailedLogins;
        return;
    }
    gui::messageBox(QStringLiteral("登录成功，欢迎使用！"), gui::Buttons::Ok, gui::Icon::Information);
    if (gui::exiting())
        return;
    const QString defaultAccount = settings().defaultAccount();
    if (storedUser == defaultAccount) {
        WipedBytes def(defaultAccount);
        if (loginPasswordMatches(storedPassword.bytes, def.bytes)
            && gui::messageBox(QStringLiteral("是否现在就更改认帐号？"), gui::Buttons::YesNo, gui::Icon::Information,
                   QStringLiteral("安全提示"))
                == gui::Answer::Yes)
            launchWindow(QStringLiteral("AccountWindow"), true);
    }
    if (gui::exiting())
        return;
    if (gui::Window* main = gui::window(QString::fromUtf8(kMainWindow))) {
        main->setVisible(true);
        main->setEnabled(true);
    }
    gLoggedIn = 1;
    s->storeFirst();
    gui::destroyWindow(login);
}

void bindLoginWindow(gui::Window& w)
{
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { openStoreAtLogin(w); }));
    w.on(gui::Event::Shown, gui::SimpleHandler([&w] { showSplashAtLogin(w); }));
    w.on(gui::Event::KeyDown, gui::Handler([&w](gui::EventArgs& a) {
        if (a.code != 13)
            return;
        a.veto = true;
        // Enter counts once per press: a held key's repeated presses are not new attempts.
        if (a.repeat)
            return;
        checkLogin(w);
    }));
    w.on(gui::Event::WillBeDestroyed, gui::SimpleHandler([] {
        if (gLoggedIn != 1)
            gui::exitProgram(0);
    }));
    w.on(QStringLiteral("按钮1"), gui::Event::Clicked, gui::SimpleHandler([&w] { checkLogin(w); }));
    w.on(QStringLiteral("按钮2"), gui::Event::Clicked, gui::SimpleHandler([&w] {
        w.unit(QStringLiteral("编辑框1")).setText(QString());
        w.unit(QStringLiteral("编辑框2")).setText(QString());
    }));
    w.on(QStringLiteral("按钮3"), gui::Event::Clicked, gui::SimpleHandler([] { gui::exitProgram(0); }));
}

} // namespace

void registerLoginWindow()
{
    registerCommand(cmd::kBeginStoreChecks, beginStoreChecks);
    gui::registerWindowType(loginWindowSpec(), bindLoginWindow);
}

} // namespace yz::notebook
