#include "mainwindow.h"

#include "commandnames.h"
#include "commands.h"
#include "editorlink.h"
#include "globals.h"

#include "core/runfolder.h"
#include "core/settings.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "store/privatestore.h"

#include <QIcon>
#include <algorithm>
#include <cmath>
#include <map>

namespace yz::notebook {

namespace {

QString icon(int index)
{
    return QStringLiteral(":/notebook/toolbar/%1.png").arg(index, 2, 10, QLatin1Char('0'));
}

MenuEntry item(const QString& caption, const QString& routine)
{
    MenuEntry e;
    e.caption = caption;
    e.routine = routine;
    return e;
}
MenuEntry hiddenItem(const QString& caption, const QString& routine)
{
    MenuEntry e = item(caption, routine);
    e.hidden = true;
    e.disabled = true;
    return e;
}
MenuEntry separator()
{
    MenuEntry e;
    e.separator = true;
    return e;
}
MenuEntry menu(const QString& caption, std::vector<MenuEntry> items)
{
    MenuEntry e;
    e.caption = caption;
    e.items = std::move(items);
    return e;
}

gui::Window* mainWindow()
{
    return gui::Runtime::active() ? gui::window(QString::fromUtf8(kMainWindow)) : nullptr;
}

QString trayTooltip()
{
    return QString::fromUtf8(kProductTitle);
}

void showTrayIcon(gui::Window& w)
{
    QIcon picture = w.widget() ? w.widget()->windowIcon() : QIcon();
    gui::setTrayIcon(w, picture, trayTooltip());
}

// ---- routines of this window

void exitFromMenu()
{
    // The exit routine belongs to the document commands; with none there is nothing to save.
    if (!runCommand(cmd::kExitWithSaveQuestion))
        gui::exitProgram(0);
}

void exitFromTray()
{
    gui::Window* w = mainWindow();
    if (w)
        gui::removeTrayIcon(*w);
    exitFromMenu();
    // Answers that keep the program going must not leave it hidden with no way back.
    w = mainWindow();
    if (w && w->alive() && !gui::exiting() && !w->visible())
        showTrayIcon(*w);
}

void restoreFromTray()
{
    gui::Window* w = mainWindow();
    if (!w)
        return;
    w->setVisible(true);
    w->setPlacement(gui::Placement::Normal);
    gui::removeTrayIcon(*w);
}

void dismissTrayMenu()
{
    gui::Window* w = mainWindow();
    if (!w)
        return;
    if (gui::MenuItem* m = w->menu(QString::fromUtf8(kTrayMenu)))
        m->setVisible(false);
}

void showAbout()
{
    launchWindow(QStringLiteral("AboutWindow"), false);
}

void openSpeechWindow()
{
    launchWindow(QStringLiteral("SpeechWindow"), true);
}

void loadInSecondRole(const QString& window, bool modal)
{
    gOpenModeFlag = QStringLiteral("1");
    launchWindow(window, modal);
    gOpenModeFlag.clear();
}

void startCalculator()
{
    // The calculator keeps its settings file in its own folder, so that is its working folder.
    gui::startProgram(runPath(QStringLiteral("\\yzlib\\yzcounter")), {}, runPath(QStringLiteral("\\yzlib")));
}

void showBrowserFailure()
{
    gui::messageBox(QStringLiteral("未能启动浏览器，请检查设置文件 yzlib/yzbox.ini 中 [programs] 一节的 browser 项！"),
        gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("错误"));
}

// A browser that cannot start, or a wrapper that finds none and ends with an error (as
// sensible-browser does), would leave only a line on the terminal: its end is watched.
void openWebBrowser()
{
    QStringList cmd = settings().browserCommand();
    const QString program = cmd.isEmpty() ? QString() : cmd.takeFirst();
    const quint64 run = gui::Runtime::current().runId();
    const bool started =
        !program.isEmpty() && gui::services().process->startWatched(program, cmd, runFolder(), [run](bool endedWell) {
            if (!endedWell && gui::Runtime::active() && gui::Runtime::current().runId() == run && !gui::exiting())
                showBrowserFailure();
        });
    if (!started)
        showBrowserFailure();
}

const std::map<QString, std::function<void()>>& ownRoutines()
{
    static const std::map<QString, std::function<void()>> table = {
        {cmd::kExitFromMenu, exitFromMenu},
        {cmd::kExitFromTray, exitFromTray},
        {cmd::kRestoreFromTray, restoreFromTray},
        {cmd::kShowAboutFromTray, showAbout},
        {cmd::kDismissTrayMenu, dismissTrayMenu},
        {cmd::kShowAbout, showAbout},
        {cmd::kOpenAccountWindow, [] { launchWindow(QStringLiteral("AccountWindow"), true); }},
        {cmd::kOpenFileManager,
            [] {
                runCommand(cmd::kNewDocument);
                launchWindow(QStringLiteral("FileManagerWindow"), true);
            }},
        {cmd::kOpenRecycleBin, [] { loadInSecondRole(QStringLiteral("RecycleBinWindow"), true); }},
        {cmd::kOpenPlayer, [] { launchWindow(QStringLiteral("PlayerWindow"), false); }},
        {cmd::kOpenSpeechWindow, openSpeechWindow},
        {cmd::kOpenSpeechToFile,
            [] {
                gOpenModeFlag = QStringLiteral("1");
                openSpeechWindow();
                gOpenModeFlag.clear();
            }},
        {cmd::kOpenErrorReport,
            [] {
                gReportErrorMode = 1;
                launchWindow(QStringLiteral("SendMessageWindow"), false);
                gReportErrorMode = 0;
            }},
        {cmd::kOpenContactWindow, [] { launchWindow(QStringLiteral("SendMessageWindow"), true); }},
        {cmd::kOpenTimeService, [] { launchWindow(QStringLiteral("TimeServiceWindow"), false); }},
        {cmd::kOpenWeather, [] { launchWindow(QStringLiteral("WeatherWindow"), false); }},
        {cmd::kOpenInsertPictureWindow, [] { launchWindow(QStringLiteral("InsertPictureWindow"), false); }},
        {cmd::kOpenSpeechInstaller, [] { launchWindow(QStringLiteral("SpeechInstallWindow"), true); }},
        {cmd::kOpenHelp,
            [] {
                gui::messageBox(QStringLiteral("大家好！本版本不提供详细的帮助说明！"), gui::Buttons::Ok,
                    gui::Icon::Information, QStringLiteral("说明"));
                launchWindow(QStringLiteral("HelpWindow"), true);
            }},
        {cmd::kShowUpgradeNotice,
            [] {
                gui::messageBox(
                    QStringLiteral("本版本暂不支持"), gui::Buttons::Ok, gui::Icon::Information, QStringLiteral("说明"));
            }},
        {cmd::kStartCalculator, startCalculator},
        {cmd::kOpenWebBrowser, openWebBrowser},
    };
    return table;
}

// ---- window events

void initMainWindow(gui::Window& w)
{
    runCommand(cmd::kBeginStoreChecks);
    launchWindow(QStringLiteral("LoginWindow"), true);
    if (gLoggedIn != 1) {
        w.setVisible(false);
        w.setEnabled(false);
        gui::exitProgram(0);
        return;
    }
    w.setVisible(true);
    w.setEnabled(true);
    w.move(0, 0, gui::screenWidth(), gui::screenHeight());
    if (PrivateStore* s = store(); s && s->isOpen())
        s->storeFirst();
    attachEditorAtStart(w);
}

void layoutMainWindow(gui::Window& w)
{
    gui::Unit* editor = w.findUnit(QString::fromUtf8(kEditorUnit));
    gui::Unit* bar = w.findUnit(QString::fromUtf8(kToolbarUnit));
    if (!editor || !bar)
        return;
    const double W = w.width();
    const double H = w.height();
    const double T = bar->height();
    // Truncated toward zero; a window smaller than the margins gives an empty editor, not a
    // negative size.
    const int width = std::max(0, int(std::trunc(W - 20)));
    const int height = std::max(0, int(std::trunc(H - T - 55)));
    editor->move(5, std::nullopt, width, height);
    // The toolbar sits on the window's top edge and spans it, so every button shows on a wide
    // screen instead of behind the overflow mark.
    bar->move(std::nullopt, std::nullopt, w.clientWidth(), std::nullopt);
}

void minimizeToTray(gui::Window& w)
{
    if (w.placement() != gui::Placement::Minimized)
        return;
    // Without a tray to come back from, the window stays minimised where the desktop keeps it.
    if (!gui::services().tray || !gui::services().tray->available())
        return;
    w.setVisible(false);
    showTrayIcon(w);
    if (auto* balloon = w.unitAs<gui::BalloonUnit>(QString::fromUtf8(kBalloonTip)))
        balloon->show(gui::screenWidth() - 65, gui::screenHeight() - 20, QStringLiteral("hi,我在这块儿！"), 6, true);
}

void closeStoreOnDestroy()
{
    if (PrivateStore* s = store())
        s->storeClose(QStringLiteral("data"));
}

void mayCloseMainWindow(gui::EventArgs& args)
{
    // Unsaved edits are not thrown away by the close box: the exit routine asks first.
    if (!hasCommand(cmd::kExitWithSaveQuestion))
        return;
    if (!askQuery(cmd::kDocumentChanged, false))
        return;
    runCommand(cmd::kExitWithSaveQuestion);
    if (!gui::exiting())
        args.veto = true;
}

void toMenuSpec(const MenuEntry& e, gui::MenuSpec& out)
{
    out.caption = e.caption;
    out.separator = e.separator;
    out.hidden = e.hidden;
    out.disabled = e.disabled;
    out.shortcut = e.shortcut;
    for (const auto& child : e.items) {
        gui::MenuSpec c;
        toMenuSpec(child, c);
        out.items.push_back(std::move(c));
    }
}

void bindMenus(gui::Window& w, const std::vector<MenuEntry>& entries, const QString& prefix)
{
    for (const auto& e : entries) {
        if (e.separator)
            continue;
        const QString path = prefix.isEmpty() ? e.caption : prefix + QLatin1Char('/') + e.caption;
        if (!e.items.empty()) {
            bindMenus(w, e.items, path);
        } else if (!e.routine.isEmpty()) {
            const QString routine = e.routine;
            w.on(path, gui::Event::Clicked, gui::SimpleHandler([routine] { runRoutine(routine); }));
        }
    }
}

void bindMainWindow(gui::Window& w)
{
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initMainWindow(w); }));
    w.on(gui::Event::Shown, gui::SimpleHandler([&w] { w.setPlacement(gui::Placement::Maximized); }));
    w.on(gui::Event::SizeChanged, gui::SimpleHandler([&w] { layoutMainWindow(w); }));
    w.on(gui::Event::PlacementChanged, gui::SimpleHandler([&w] { minimizeToTray(w); }));
    w.on(gui::Event::TrayEvent, gui::Handler([](gui::EventArgs& a) { handleTrayEvent(a.code); }));
    w.on(gui::Event::WillBeDestroyed, gui::SimpleHandler(closeStoreOnDestroy));
    w.on(gui::Event::MayClose, gui::Handler(mayCloseMainWindow));
    w.on(QString::fromUtf8(kToolbarUnit), gui::Event::Clicked,
        gui::Handler([](gui::EventArgs& a) { dispatchToolbarButton(a.index); }));
    bindMenus(w, mainMenuTable(), QString());
}

} // namespace

const std::vector<ToolbarButton>& mainToolbarTable()
{
    static const std::vector<ToolbarButton> table = [] {
        auto b = [](const char* caption, const char* tooltip, const char* routine) {
            ToolbarButton e;
            e.caption = QString::fromUtf8(caption);
            e.tooltip = QString::fromUtf8(tooltip);
            e.routine = QString::fromUtf8(routine);
            return e;
        };
        ToolbarButton separator;
        separator.separator = true;
        std::vector<ToolbarButton> t = {
            b("新建", "新建文件", cmd::kNewDocument),
            b("打开", "打开文件", cmd::kOpenDocument),
            b("保存", "保存文件", cmd::kSaveDocument),
            b("设置", "更改用户名和密码", cmd::kOpenAccountWindow),
            b("管理", "管理文件", cmd::kOpenFileManager),
            b("回收站", "进入文件回收站", cmd::kOpenRecycleBin),
            b("备份", "备份数据", cmd::kBackupStore),
            b("打印", "打印管理", cmd::kPrintDocument),
            b("朗读", "语音朗读文件 ^o^", cmd::kOpenSpeechWindow),
            b("输出图片", "把文件存为图片 ^o^", cmd::kExportPageAsBitmap),
            b("播放音乐", "一个小小的播放器", cmd::kOpenPlayer),
            b("授时中心", "来自国家授时中心的数据", cmd::kOpenTimeService),
            b("天气预报", "", cmd::kOpenWeather),
            separator,
            b("退出", "", cmd::kExitFromMenu),
            b("报告错误", "报告软件BUG或与作者联系。", cmd::kOpenErrorReport),
            b("在线升级", "在线升级本软件", cmd::kShowUpgradeNotice),
        };
        for (int i = 0; i < int(t.size()); ++i)
            if (!t[std::size_t(i)].separator)
                t[std::size_t(i)].icon = icon(i);
        return t;
    }();
    return table;
}

const std::vector<MenuEntry>& mainMenuTable()
{
    static const std::vector<MenuEntry> table = [] {
        MenuEntry undo = item(QStringLiteral("撤消"), cmd::kUndoEdit);
        undo.shortcut = QStringLiteral("Ctrl+Z");
        MenuEntry tray = menu(QString::fromUtf8(kTrayMenu),
            {item(QStringLiteral("取消"), cmd::kDismissTrayMenu), item(QStringLiteral("还原"), cmd::kRestoreFromTray),
                item(QStringLiteral("关于"), cmd::kShowAboutFromTray),
                item(QStringLiteral("退出"), cmd::kExitFromTray)});
        tray.hidden = true;
        return std::vector<MenuEntry>{
            menu(QStringLiteral("文件"),
                {item(QStringLiteral("新建"), cmd::kNewDocument),
                    hiddenItem(QStringLiteral("新建z&n"), cmd::kExitWithSaveQuestion),
                    item(QStringLiteral("打开"), cmd::kOpenDocument), item(QStringLiteral("保存"), cmd::kSaveDocument),
                    item(QStringLiteral("另存为"), cmd::kSaveDocumentAs),
                    item(QStringLiteral("页面设置"), cmd::kPageSetup),
                    item(QStringLiteral("存为图片"), cmd::kSavePageAsPicture),
                    item(QStringLiteral("关闭"), cmd::kCloseDocument), separator(),
                    item(QStringLiteral("退出"), cmd::kExitFromMenu)}),
            menu(QStringLiteral("编辑"),
                {undo,
                    menu(QStringLiteral("插入图片"),
                        {item(QStringLiteral("预览方式"), cmd::kOpenInsertPictureWindow),
                            item(QStringLiteral("直插方式"), cmd::kInsertPictureDirect)}),
                    menu(QStringLiteral("设置背景"),
                        {item(QStringLiteral("插入"), cmd::kInsertBackgroundPicture),
                            item(QStringLiteral("去除"), cmd::kRemoveBackgroundPicture)}),
                    item(QStringLiteral("插入页码"), cmd::kInsertPageNumber),
                    item(QStringLiteral("插入时间"), cmd::kInsertTime),
                    item(QStringLiteral("设置水印"), cmd::kSetWatermark),
                    item(QStringLiteral("特殊符号"), cmd::kInsertSpecialSymbol),
                    item(QStringLiteral("OLE对象..."), cmd::kInsertOleObject),
                    menu(QStringLiteral("页脚页眉"),
                        {item(QStringLiteral("插入页眉"), cmd::kInsertHeader),
                            item(QStringLiteral("删除页眉"), cmd::kDeleteHeader),
                            item(QStringLiteral("插入页脚"), cmd::kInsertFooter),
                            item(QStringLiteral("删除页脚"), cmd::kDeleteFooter)}),
                    separator(), item(QStringLiteral("打印文件"), cmd::kPrintDocument),
                    item(QStringLiteral("打印预览"), cmd::kPreviewPrint)}),
            menu(QStringLiteral("表格"),
                {item(QStringLiteral("定义表格"), cmd::kDefineTable),
                    item(QStringLiteral("合并单元"), cmd::kMergeTableCells),
                    menu(QStringLiteral("插入"),
                        {item(QStringLiteral("行"), cmd::kInsertTableRow),
                            item(QStringLiteral("列"), cmd::kInsertTableColumn)}),
                    menu(QStringLiteral("删除"),
                        {item(QStringLiteral("删除行"), cmd::kDeleteTableRow),
                            item(QStringLiteral("删除列"), cmd::kDeleteTableColumn)})}),
            menu(QStringLiteral("工具"),
                {item(QStringLiteral("帐户设置"), cmd::kOpenAccountWindow),
                    item(QStringLiteral("文件管理"), cmd::kOpenFileManager),
                    item(QStringLiteral("语音朗读"), cmd::kOpenSpeechWindow),
                    item(QStringLiteral("输出语音"), cmd::kOpenSpeechToFile),
                    menu(QStringLiteral("输出图片"),
                        {item(QStringLiteral("输出文件"), cmd::kExportPageAsBitmap),
                            item(QStringLiteral("输出窗口"), cmd::kExportEditorSnapshot)}),
                    item(QStringLiteral("备份数据"), cmd::kBackupStore),
                    item(QStringLiteral("恢复数据"), cmd::kRestoreStore), separator(),
                    item(QStringLiteral("天气预报"), cmd::kOpenWeather),
                    item(QStringLiteral("播放音乐"), cmd::kOpenPlayer),
                    item(QStringLiteral("计算器"), cmd::kStartCalculator),
                    item(QStringLiteral("授时中心"), cmd::kOpenTimeService),
                    item(QStringLiteral("报告错误"), cmd::kOpenErrorReport),
                    item(QStringLiteral("上网浏览"), cmd::kOpenWebBrowser), separator(),
                    item(QStringLiteral("安装语音支持库"), cmd::kOpenSpeechInstaller)}),
            menu(QStringLiteral("帮助"),
                {item(QStringLiteral("说明"), cmd::kOpenHelp), item(QStringLiteral("关于"), cmd::kShowAbout),
                    item(QStringLiteral("联系作者"), cmd::kOpenContactWindow),
                    hiddenItem(QStringLiteral("在线升级"), cmd::kShowUpgradeNotice)}),
            tray,
        };
    }();
    return table;
}

gui::WindowSpec mainWindowSpec()
{
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kMainWindow);
    s.left = 50;
    s.top = 50;
    s.width = 862;
    s.height = 599;
    s.hidden = true;
    s.disabled = true;
    // Hidden behind the login window until the login succeeds: its menus, toolbar and editor are
    // made while the login window waits for the store, not before it shows.
    s.buildContentLater = true;
    s.icon = QStringLiteral(":/notebook/yzbox.png");

    gui::UnitSpec bar;
    bar.name = QString::fromUtf8(kToolbarUnit);
    bar.type = QString::fromUtf8(gui::unit_types::Toolbar);
    bar.left = 0, bar.top = 0, bar.width = 526, bar.height = 61;
    for (const auto& b : mainToolbarTable()) {
        gui::ToolbarEntrySpec e;
        e.caption = b.caption;
        e.tooltip = b.tooltip;
        e.icon = b.icon;
        e.separator = b.separator;
        bar.toolbar.push_back(e);
    }
    s.units.push_back(bar);

    gui::UnitSpec editor = editorUnitSpec(QString::fromUtf8(kEditorUnit));
    editor.left = 0, editor.top = 62, editor.width = 528, editor.height = 490;
    s.units.push_back(editor);

    gui::UnitSpec copy = editorUnitSpec(QString::fromUtf8(kLastSavedCopyUnit));
    copy.left = 560, copy.top = 168, copy.width = 24, copy.height = 24;
    copy.props.insert(QStringLiteral("visible"), false);
    s.units.push_back(copy);

    gui::UnitSpec status;
    status.name = QString::fromUtf8(kSavingStatusUnit);
    status.type = QString::fromUtf8(gui::unit_types::TransparentLabel);
    status.left = 192, status.top = 216, status.width = 288, status.height = 32;
    s.units.push_back(status);

    gui::UnitSpec dialog;
    dialog.name = QString::fromUtf8(kSharedDialog);
    dialog.type = QString::fromUtf8(gui::unit_types::CommonDialog);
    dialog.props.insert(QStringLiteral("filter"),
        QStringLiteral("所有图片|*.gif;*.jpg;*.png;*.bmp;.psd;*.jpeg|gif文件|*.gif|JPG文件|*.jpg;*.jpeg|所有文件|*.*"));
    s.units.push_back(dialog);

    gui::UnitSpec balloon;
    balloon.name = QString::fromUtf8(kBalloonTip);
    balloon.type = QString::fromUtf8(gui::unit_types::BalloonTip);
    s.units.push_back(balloon);

    for (const auto& m : mainMenuTable()) {
        gui::MenuSpec ms;
        toMenuSpec(m, ms);
        s.menus.push_back(std::move(ms));
    }
    return s;
}

void registerMainWindow()
{
    gui::registerWindowType(mainWindowSpec(), bindMainWindow);
}

void runRoutine(const QString& name)
{
    const auto& own = ownRoutines();
    if (auto it = own.find(name); it != own.end()) {
        it->second();
        return;
    }
    runCommand(name);
}

bool hasOwnRoutine(const QString& name)
{
    return ownRoutines().count(name) != 0;
}

void dispatchToolbarButton(int index)
{
    const auto& table = mainToolbarTable();
    if (index < 0 || index >= int(table.size()))
        return;
    const ToolbarButton& b = table[std::size_t(index)];
    if (b.separator || b.routine.isEmpty())
        return;
    runRoutine(b.routine);
}

void handleTrayEvent(int code)
{
    gui::Window* w = mainWindow();
    if (!w)
        return;
    switch (code) {
    case 1: gui::popupMenu(*w, QString::fromUtf8(kTrayMenu), true); break;
    case 2:
        w->setPlacement(gui::Placement::Maximized);
        w->setVisible(true);
        break;
    case 3: gui::popupMenu(*w, QString::fromUtf8(kTrayMenu), false); break;
    default: break;
    }
}

int computeStripTop()
{
    gui::Window* main = mainWindow();
    double bar = 0;
    double editor = 0;
    if (main) {
        if (gui::Unit* u = main->findUnit(QString::fromUtf8(kToolbarUnit)))
            bar = u->height();
        if (gui::Unit* u = main->findUnit(QString::fromUtf8(kEditorUnit)))
            editor = u->height();
    }
    return int(std::trunc(double(gui::screenHeight()) - bar - editor + 25.0));
}

void showSavingStatus()
{
    gui::Window* main = mainWindow();
    if (!main)
        return;
    gui::Unit* status = main->findUnit(QString::fromUtf8(kSavingStatusUnit));
    if (!status)
        return;
    status->move(120, computeStripTop(), 388, 50);
    status->setCaption(QStringLiteral("正在保存，请稍候......"));
    // The store and editor calls that follow block the loop: paint the text before them.
    if (QWidget* w = status->widget()) {
        w->raise();
        w->repaint();
    }
}

void clearSavingStatus()
{
    gui::Window* main = mainWindow();
    if (!main)
        return;
    if (gui::Unit* status = main->findUnit(QString::fromUtf8(kSavingStatusUnit)))
        status->setCaption(QString());
}

} // namespace yz::notebook
