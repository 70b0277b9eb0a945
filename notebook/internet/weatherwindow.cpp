// WeatherWindow: reads the weather site's home page, cuts its two blocks into the local page
// yzlib/arther/temp.htm (weatherpage.cpp) and shows that page. The shipped intro shows until the first update.
#include "netwindows.h"
#include "windows.h"

#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "net/browser.h"
#include "net/offthread.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <memory>
#include <optional>

namespace yz::notebook {

namespace {

const QString kProgressLine = QStringLiteral("透明标签1");
const QString kUpdateButton = QStringLiteral("按钮1");
const QString kBrowser = QStringLiteral("超文本浏览框1");
const QString kStatusBar = QStringLiteral("状态条1");
const QString kUpdateItem = QStringLiteral("程序/更新数据");
const QString kPrintItem = QStringLiteral("程序/打印当前页");
const QString kPageFile = QStringLiteral("\\yzlib\\arther\\temp.htm");
// The still picture shown in place of the intro animation.
const QString kIntroAddress = QStringLiteral("qrc:/yzbox-net/netweatherintro.html");
// Shown when there is no page file: the browser's own error page would be all the user got.
const QString kBlankAddress = QStringLiteral("about:blank");
const QString kFileMissing = QStringLiteral("文件未找到，请不要随意移动本软件中的文件！");
const QString kUpdated = QStringLiteral("更新完成，欢迎使用");
const QString kUpdateFailed = QStringLiteral("更新失败，您可以再试一次");

// What one window's last update came to: a failed one must not end in kUpdated when the browser
// reports its load complete. The menu stays usable while an update waits for the site: a second
// 更新数据 meanwhile is not started.
struct WeatherState {
    bool failed = false;
    bool updating = false;
};
using WeatherStatePtr = std::shared_ptr<WeatherState>;

// ---------------------------------------------------------------- the window
gui::WindowSpec weatherWindowSpec()
{
    using namespace layout;
    gui::WindowSpec s;
    s.name = QString::fromUtf8(kWeatherWindow);
    s.caption = QStringLiteral("天气预报---来自中央气象台的数据");
    s.width = 846;
    s.centered = true; // no place of its own: the middle of the screen, off the main window's menu
    s.height = 699;
    gui::UnitSpec updateButton = button(kUpdateButton, QStringLiteral("更新数据"), 56, 16, 64, 32);
    updateButton.props.insert(QStringLiteral("visible"), false);
    gui::UnitSpec bar = unit(gui::unit_types::StatusBar, kStatusBar, QString(), 0, 349, 589, 20);
    bar.props.insert(QStringLiteral("panels"), QStringList{QStringLiteral("当前状态："), QString()});
    s.units = {
        clearLabel(QStringLiteral("透明标签2"), QStringLiteral("天  气  预  报"), 323, 15, 153, 16),
        clearLabel(QStringLiteral("透明标签3"), QStringLiteral("砚舟记事伴侣专用插件     最高时效性、最权威数据"), 234,
            36, 331, 16),
        clearLabel(kProgressLine, QString(), 207, 48, 368, 24),
        updateButton,
        unit(net::kBrowserUnitType, kBrowser, QString(), 0, 72, 840, 560),
        bar,
    };
    gui::MenuSpec program;
    program.caption = QStringLiteral("程序");
    for (const QString& caption : {QStringLiteral("更新数据"), QStringLiteral("打印当前页")}) {
        gui::MenuSpec item;
        item.caption = caption;
        program.items.push_back(item);
    }
    s.menus = {program};
    return s;
}

// The layout always has the browser unit; null only if a test registered another kind.
net::BrowserUnit* browser(gui::Window& w)
{
    return w.unitAs<net::BrowserUnit>(kBrowser);
}

gui::StatusBarUnit* statusBar(gui::Window& w)
{
    return w.unitAs<gui::StatusBarUnit>(kStatusBar);
}

void showState(gui::Window& w, const QString& text)
{
    if (auto* bar = statusBar(w))
        bar->setPanelText(1, text);
}

QString pagePath()
{
    return runPath(kPageFile);
}

void showProgressLine(gui::Window& w, const QString& text)
{
    w.unit(kProgressLine).setText(text);
    w.unit(kProgressLine).repaintNow();
}

// The page file is replaced whole or not at all; its folder comes with the run folder, never
// made here.
bool writeWeatherPage()
{
    QSaveFile file(pagePath());
    file.setDirectWriteFallback(false);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(gWeatherPageHtml) == gWeatherPageHtml.size() && file.commit();
    if (!written)
        gui::messageBox(kFileMissing);
    return written;
}

// Reads the site while the program's windows stay usable; nullopt when the window closed or the
// program began to end meanwhile (the read is then called off).
std::optional<QByteArray> readWeatherSite(gui::Window& w, const QString& site)
{
    QByteArray page;
    const auto gone = [&w] { return !w.alive() || gui::exiting(); };
    if (!site.isEmpty())
        net::runBesideWindows(
            [&](const std::atomic<bool>& stop) { page = net::httpReadUrl(site, netTimeouts().web, &stop); }, gone);
    if (gone())
        return std::nullopt;
    return page;
}

void updateWeather(gui::Window& w, WeatherState& state)
{
    if (state.updating)
        return;
    state.failed = true; // until the page is written
    showProgressLine(w, QStringLiteral("正在连接服务器，请销候"));
    const QString site = weatherSiteSetting();
    state.updating = true;
    const std::optional<QByteArray> page = readWeatherSite(w, site);
    state.updating = false;
    if (!page)
        return; // closed meanwhile: the update ends without a word
    gWeatherSourcePage = *page;
    // A page without either block is not the weather site's, however well it was read.
    if (gWeatherSourcePage.isEmpty() || !holdsWeatherBlocks(gWeatherSourcePage)) {
        gui::messageBox(QStringLiteral("数据校检失败，请检查网络连接，或再试一次！"), gui::Buttons::Ok,
            gui::Icon::Information, QStringLiteral("导入数据"));
        showProgressLine(w, QStringLiteral("校检失败，您可以再试一次"));
        return;
    }
    showProgressLine(w, QStringLiteral("已成功连接，即将更新数据"));
    gWeatherPageHtml = buildWeatherPage(gWeatherSourcePage, site.toLatin1());
    state.failed = !writeWeatherPage();
    // Shown even after a failed write: whatever the file held, or nothing.
    if (net::BrowserUnit* b = browser(w))
        b->navigate(QFileInfo(pagePath()).isFile() ? pagePath() : kBlankAddress);
    showProgressLine(w, state.failed ? kUpdateFailed : QStringLiteral("正在更新，请稍候"));
}

bool showingIntro(gui::Window& w)
{
    net::BrowserUnit* b = browser(w);
    return !b || b->address() == kIntroAddress;
}

void showWeatherLoading(gui::Window& w)
{
    if (!showingIntro(w))
        showState(w, QStringLiteral("正更新数据"));
}

void showWeatherProgress(gui::Window& w, const WeatherState& state, int percent)
{
    if (showingIntro(w))
        return;
    showState(w, QStringLiteral("已经更新 ") + QString::number(percent) + QStringLiteral(" %"));
    if (!state.failed && statusBar(w) && statusBar(w)->panelText(1) == QStringLiteral("已经更新 100 %"))
        w.unit(kProgressLine).setText(kUpdated);
}

void showWeatherReady(gui::Window& w)
{
    if (!showingIntro(w))
        showState(w, QStringLiteral("就绪"));
}

// The status bar keeps to the bottom of the window, as status bars do; the browser fills the
// width and reaches down to it.
void layoutWeatherWindow(gui::Window& w)
{
    gui::Unit& bar = w.unit(kStatusBar);
    bar.move(0, w.clientHeight() - bar.height(), w.clientWidth());
    gui::Unit& b = w.unit(kBrowser);
    b.move({}, {}, w.clientWidth() - 2, bar.top() - 1 - b.top());
}

void initWeatherWindow(gui::Window& w)
{
    if (net::BrowserUnit* b = browser(w)) {
        b->setLocalFolders({runPath(QStringLiteral("\\yzlib\\arther"))});
        b->navigate(kIntroAddress);
        b->repaintNow();
    }
    w.unit(kProgressLine).setText(QStringLiteral("请先更新数据"));
    showState(w, QStringLiteral("请先更新数据"));
}

void deleteWeatherPage()
{
    QFile::remove(pagePath());
}

void bindWeatherWindow(gui::Window& w)
{
    const WeatherStatePtr state = std::make_shared<WeatherState>();
    w.on(gui::Event::Created, gui::SimpleHandler([&w] { initWeatherWindow(w); }));
    w.on(gui::Event::SizeChanged, gui::SimpleHandler([&w] { layoutWeatherWindow(w); }));
    w.on(gui::Event::WillBeDestroyed, gui::SimpleHandler(deleteWeatherPage));
    w.on(kUpdateButton, gui::Event::Clicked, gui::SimpleHandler([&w, state] { updateWeather(w, *state); }));
    w.on(kUpdateItem, gui::Event::Clicked, gui::SimpleHandler([&w, state] { updateWeather(w, *state); }));
    w.on(kPrintItem, gui::Event::Clicked, gui::SimpleHandler([&w] {
        if (net::BrowserUnit* b = browser(w))
            b->print();
    }));
    if (net::BrowserUnit* b = browser(w)) {
        b->onNavigationBegins([&w] { showWeatherLoading(w); });
        b->onProgress([&w, state](int p) { showWeatherProgress(w, *state, p); });
        b->onComplete([&w] { showWeatherReady(w); });
    }
}

} // namespace

void registerWeatherWindow()
{
    gui::registerWindowType(weatherWindowSpec(), bindWeatherWindow);
}

} // namespace yz::notebook
