// The weather page: the page builder byte for byte, and WeatherWindow against a web server on
// loopback with a fake browser unit (events, texts, the page file, printing, the size rule, a
// failed update), and with the real browser unit, also in a run folder laid out by the project's
// own script.
#include "internet_fixture.h"
#include "netservers.h"

#include "core/inifile.h"
#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "mainwindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::notebook;
using nettest::WebServer;

const QString kWindow = QStringLiteral("WeatherWindow");
// The fixed site base for the byte-for-byte cases: 21 bytes, 7 for the scheme, 9 for the address
// and 5 for the port.
const QByteArray kBase = "http://127.0.0.1:8765";

// Builds the fixed opening that every built page starts with, with the base written in four
// places; the expected page is this head, then the body block, kOpen, the map block and kClose.
QByteArray head(const QByteArray& base)
{
    return "<script language=JavaScript type=text/JavaScript src=" + base
        + "/js/map.js></script>\r\n<body background=bg.gif>"
          "<link href="
        + base
        + "/css/051109.css rel=stylesheet type=text/css><link rel=alternate type=application/rss+xml "
          "title=WIS RSS href="
        + base + "/rss/rss.xml /><script language=JavaScript type=text/JavaScript src=" + base + "/js/map.js></script>";
}
// Fixed table markup that goes between the body block and the map block; it ends in an img src
// attribute, so the map block's text follows as that image's source.
const QByteArray kOpen =
    "<table width=790 height=3 border=0 align=center cellpadding=0 cellspacing=0><tr><td></td></tr></table><table "
    "width=790 height=511 border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF><tr><td width=450 valign=top><table "
    "width=323 height=182  border=0 bgcolor=#FFFFFF><tr><td valign=top><img src=";
// Fixed closing that goes after the map block; in every case the expected map block stops just
// before the source's own height=480></iframe></td>, and this text writes it back together with
// the table's closing tags.
const QByteArray kClose = "height=480></iframe></td></tr></table>";

// The home page of the worked example, in GBK.
const QByteArray kSiteFixture =
    "<html><head><meta charset=gb2312></head><body>\r\n<!-- #BeginLibraryItem \"/top.lbi\" -->\xbd\xf1\xc8\xd5<A "
    "HREF=\"/a.htm\">\xcc\xec\xc6\xf8</A>\r\n<!--Popup-->\xd6\xd0<!--POPUP-->\xce\xb2\r\n<td><img "
    "src=\"INDEX_MAP.GIF\" "
    "usemap=#m><A href=\"/bj.htm\">\xb1\xb1\xbe\xa9</a><iframe src=\"/f.htm\" width=300 "
    "HEIGHT=480></IFRAME></td></tr></body></html>";

// Each case gives a source page and the two blocks expected between the fixed pieces. Take the
// second case: the map block starts at index_map.gif, the '|' after the name is dropped, <a href=
// becomes <bgcolor= and </a> is removed, which gives index_map.gif<bgcolor=1>k. With no markers
// the body is a lone <!--Popup--> and the map is empty.
TEST(WeatherPage, BuiltByteForByte)
{
    const struct {
        const char* name;
        QByteArray source;
        QByteArray body; // between the head and the map table
        QByteArray map; // between the map table's pieces
    } cases[] = {
        {"worked example: upper-case markers, several popups, the quote after the name dropped", kSiteFixture,
            "<!-- #BeginLibraryItem \"/top.lbi\" -->\xbd\xf1\xc8\xd5<A "
            "HREF=\"/a.htm\">\xcc\xec\xc6\xf8</A>\r\n<!--Popup-->\xd6\xd0<!--Popup-->",
            "index_map.gif usemap=#m><bgcolor=\"/bj.htm\">\xb1\xb1\xbe\xa9<iframe src=\"/f.htm\" width=300 "},
        {"lower-case markers, body to the last popup",
            "x<!-- #BeginLibraryItem a-->b<!--Popup-->c<!--Popup-->d<!--popup-->e index_map.gif|<a "
            "href=1>k</a>height=480></iframe></td>z",
            "<!-- #BeginLibraryItem a-->b<!--Popup-->c<!--Popup-->d<!--Popup-->", "index_map.gif<bgcolor=1>k"},
        {"the dropped byte belongs to the body block",
            "<!-- #BeginLibraryItem-->see index_map.gif!<!--Popup--> index_map.gif?m height=480></iframe></td>",
            "<!-- #BeginLibraryItem-->see index_map.gif<!--Popup-->", "index_map.gif!<!--Popup--> index_map.gif?m "},
        {"no markers at all", "<html>nothing here</html>", "<!--Popup-->", ""},
        {"ends before starts", "height=480></iframe></td> index_map.gif <!--Popup--> <!-- #BeginLibraryItem",
            "<!--Popup-->", ""},
        {"only the map", "  index_map.gif\"<A HREF=x></A></a>height=480></iframe></td>", "<!--Popup-->",
            "index_map.gif<bgcolor=x>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray page = buildWeatherPage(c.source, kBase);
        // On a mismatch the whole built page is printed, so the differing bytes can be seen.
        EXPECT_EQ(page, head(kBase) + c.body + kOpen + c.map + kClose) << page.constData();
    }
    // The total length of the built page for the worked example, which is 895 bytes with kBase.
    EXPECT_EQ(buildWeatherPage(kSiteFixture, kBase).size(), 895);
}

std::map<QString, QString> siteSettings(const QString& site)
{
    return {{QStringLiteral("web/weatherSite"), site}};
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Bundles the weather window with its browser unit and status bar: line() reads the transparent
// label, and state() reads the second panel of the status bar.
struct WeatherView {
    Win w;
    yz::net::FakeBrowserUnit* browser;
    StatusBarUnit* bar;
    QString line() const { return w->unit(QStringLiteral("透明标签1")).text(); }
    QString state() const { return bar->panelText(1); }
};

// The browser pointer is taken through unitAs as the fake unit; the first window test asserts it
// is not null before it drives any events.
WeatherView view(Harness& h)
{
    Win w = h.win(kWindow);
    return {w, w->unitAs<yz::net::FakeBrowserUnit>(QStringLiteral("超文本浏览框1")),
        w->unitAs<StatusBarUnit>(QStringLiteral("状态条1"))};
}

TEST(WeatherWindow, UpdateWritesThePageAndFollowsTheBrowser)
{
    ensureApplication();
    WebServer site("page", kSiteFixture);
    nbtest::RunFolder folder(nbtest::Account{}, false);
    QDir(folder.path()).mkpath(QStringLiteral("yzlib/arther"));
    nettest::writeSettings(folder, siteSettings(site.address()));
    const QString pageFile = folder.file(QStringLiteral("yzlib/arther/temp.htm"));
    Harness h(folder.path());
    nettest::prepareInternet(h);
    h.afterStart([&](Harness& h) {
        WeatherView v = view(h);
        ASSERT_NE(v.browser, nullptr);
        // When the window opens it navigates exactly once, to the intro page, which is kept so the
        // update's navigation can be told apart from it.
        ASSERT_EQ(v.browser->navigations.size(), 1);
        const QString intro = v.browser->navigations.first();
        EXPECT_EQ(v.line(), QStringLiteral("请先更新数据"));
        EXPECT_EQ(v.bar->panelText(0), QStringLiteral("当前状态："));
        EXPECT_EQ(v.state(), QStringLiteral("请先更新数据"));
        EXPECT_FALSE(v.w->unit(QStringLiteral("按钮1")).visible());
        // The intro's own loading changes no text.
        v.browser->begin();
        // Loading events that belong to the intro page must leave both the status panel and the
        // label as they were.
        v.browser->progress(100);
        v.browser->complete();
        EXPECT_EQ(v.state(), QStringLiteral("请先更新数据"));
        EXPECT_EQ(v.line(), QStringLiteral("请先更新数据"));

        // The update stores the raw source, builds the page with the site's own address as the
        // base, writes that page to temp.htm and then navigates to it; until the browser reports,
        // the label reads as in progress.
        EXPECT_TRUE(v.w.menu(QStringLiteral("程序/更新数据")));
        EXPECT_EQ(gWeatherSourcePage, kSiteFixture);
        EXPECT_EQ(gWeatherPageHtml, buildWeatherPage(kSiteFixture, site.address().toLatin1()));
        EXPECT_EQ(readFile(pageFile), gWeatherPageHtml);
        EXPECT_EQ(v.browser->navigations.last(), yz::runPath(QStringLiteral("\\yzlib\\arther\\temp.htm")));
        EXPECT_NE(v.browser->navigations.last(), intro);
        EXPECT_EQ(v.line(), QStringLiteral("正在更新，请稍候"));

        // Each fake browser event, in order, with the status and label it must leave. The label
        // turns to done only at progress 100, the status shows the percentage as 已经更新 N %, and the
        // complete event sets the status to 就绪.
        const struct {
            std::function<void()> event;
            QString state, line;
        } steps[] = {
            {[&] { v.browser->begin(); }, QStringLiteral("正更新数据"), QStringLiteral("正在更新，请稍候")},
            {[&] { v.browser->progress(10); }, QStringLiteral("已经更新 10 %"), QStringLiteral("正在更新，请稍候")},
            {[&] { v.browser->progress(99); }, QStringLiteral("已经更新 99 %"), QStringLiteral("正在更新，请稍候")},
            {[&] { v.browser->progress(100); }, QStringLiteral("已经更新 100 %"), QStringLiteral("更新完成，欢迎使用")},
            {[&] { v.browser->complete(); }, QStringLiteral("就绪"), QStringLiteral("更新完成，欢迎使用")},
        };
        for (const auto& s : steps) {
            s.event();
            EXPECT_EQ(v.state(), s.state);
            EXPECT_EQ(v.line(), s.line);
        }
        // The print menu item must call the browser's print exactly once.
        EXPECT_TRUE(v.w.menu(QStringLiteral("程序/打印当前页")));
        EXPECT_EQ(v.browser->prints, 1);

        // Size rule: the browser spans the width less 2 and reaches the status bar at the bottom.
        v.w.resizeOuter(900, 640);
        const Unit& b = v.w->unit(QStringLiteral("超文本浏览框1"));
        const Unit& bar = v.w->unit(QStringLiteral("状态条1"));
        // Worked example of the size rule: with the status bar's top at 600, the browser's height
        // would be 600 - 1 - 72 = 527, so its bottom ends one pixel above the bar.
        EXPECT_EQ(b.left(), 0);
        EXPECT_EQ(b.top(), 72);
        EXPECT_EQ(b.width(), v.w->clientWidth() - 2);
        EXPECT_EQ(bar.top() + bar.height(), v.w->clientHeight());
        EXPECT_EQ(b.height(), bar.top() - 1 - 72);

        // Closing the window deletes the page file written by the update.
        v.w.close();
        EXPECT_FALSE(QFile::exists(pageFile));
    });
    EXPECT_EQ(h.run(kWindow), 0);
}

TEST(WeatherWindow, FailedReadsEndInTheCheckMessage)
{
    ensureApplication();
    // Four loopback web servers, each set up in its own mode by its name: missing, empty, huge and
    // silent.
    WebServer missing("missing"), empty("empty"), huge("huge"), silent("silent");
    QTcpServer mute; // takes the connection, never answers: the read's own time-out ends it
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    nbtest::RunFolder folder(nbtest::Account{}, false);
    QDir(folder.path()).mkpath(QStringLiteral("yzlib/arther"));
    const struct {
        const char* name;
        QString site;
    } cases[] = {
        {"not found", missing.address()},
        {"empty body", empty.address()},
        {"50 MB body", huge.address()},
        {"stalled server", silent.address()},
        {"server that never answers", QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort())},
        {"closed port", QStringLiteral("http://127.0.0.1:%1").arg(nettest::closedPort())},
        {"site with a path", missing.address() + QStringLiteral("/x")},
        {"site of another scheme", QStringLiteral("file:///etc")},
    };
    // Each case rewrites the site setting and runs a fresh Harness in the same folder; every
    // failure must end in the same check message, with no navigation and no page file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::writeSettings(folder, siteSettings(c.site));
        Harness h(folder.path());
        h.answer(msg(QStringLiteral("数据校检失败，请检查网络连接，或再试一次！"), Buttons::Ok, Icon::Information)
                     .withTitle(QStringLiteral("导入数据")),
            Answer::Ok);
        nettest::prepareInternet(h);
        // These replace the web limits for the cases that follow; the third value, 8 * 1024 * 1024
        // = 8388608, is below the 50 MB body that the huge case sends.
        netTimeouts().web = {1000, 2000, 8 * 1024 * 1024}; // the silent servers end by these
        h.afterStart([](Harness& h) {
            WeatherView v = view(h);
            v.w.menu(QStringLiteral("程序/更新数据"));
            EXPECT_EQ(v.line(), QStringLiteral("校检失败，您可以再试一次"));
            EXPECT_EQ(v.browser->navigations.size(), 1); // still the intro
            EXPECT_TRUE(gWeatherSourcePage.isEmpty());
        });
        EXPECT_EQ(h.run(kWindow), 0);
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("yzlib/arther/temp.htm"))));
    }
}

// A page read well that holds neither block is no weather page (another site, or the site after
// a change of layout): the update ends as the check failure, nothing written, nothing shown. A
// page with either block goes on.
TEST(WeatherWindow, PageWithoutEitherBlockEndsInTheCheckFailure)
{
    ensureApplication();
    nbtest::RunFolder folder(nbtest::Account{}, false);
    QDir(folder.path()).mkpath(QStringLiteral("yzlib/arther"));
    const QString pageFile = folder.file(QStringLiteral("yzlib/arther/temp.htm"));
    const struct {
        const char* name;
        QByteArray page;
        bool blocks;
    } cases[] = {
        {"another site's page", "<html><body>no blocks</body></html>", false},
        {"popup marks without the body's start", "<!--Popup-->a<!--Popup--> height=480></iframe></td>", false},
        {"each block ends before it starts",
            "height=480></iframe></td> index_map.gif <!--Popup--> <!-- #BeginLibraryItem", false},
        {"only the body block", "<!-- #BeginLibraryItem -->\xbd\xf1\xc8\xd5<!--Popup-->", true},
        {"only the map block", "<img src=index_map.gif usemap=#m>height=480></iframe></td>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebServer site("page", c.page);
        nettest::writeSettings(folder, siteSettings(site.address()));
        Harness h(folder.path());
        // The check message is answered only in the cases where no block is expected; a page with
        // either block goes on to be written and shown.
        if (!c.blocks)
            h.answer(msg(QStringLiteral("数据校检失败，请检查网络连接，或再试一次！"), Buttons::Ok, Icon::Information)
                         .withTitle(QStringLiteral("导入数据")),
                Answer::Ok);
        nettest::prepareInternet(h);
        h.afterStart([&](Harness& h) {
            WeatherView v = view(h);
            // The page HTML is preset, so a no-block case can show that the earlier page was left
            // untouched.
            gWeatherPageHtml = "earlier page";
            v.w.menu(QStringLiteral("程序/更新数据"));
            // The source page is stored even when the check fails, whereas failed reads leave it
            // empty.
            EXPECT_EQ(gWeatherSourcePage, c.page);
            if (!c.blocks) {
                EXPECT_EQ(v.line(), QStringLiteral("校检失败，您可以再试一次"));
                EXPECT_EQ(v.browser->navigations.size(), 1); // still the intro
                EXPECT_EQ(gWeatherPageHtml, QByteArray("earlier page"));
                EXPECT_FALSE(QFile::exists(pageFile));
                return;
            }
            // A page with only one block is still written, built from that page with the site
            // address as the base.
            EXPECT_EQ(readFile(pageFile), buildWeatherPage(c.page, site.address().toLatin1()));
            EXPECT_EQ(v.browser->navigations.last(), pageFile);
            v.browser->begin();
            v.browser->progress(100);
            EXPECT_EQ(v.line(), QStringLiteral("更新完成，欢迎使用"));
        });
        EXPECT_EQ(h.run(kWindow), 0);
    }
}

TEST(WeatherWindow, FolderThatCannotTakeThePage)
{
    ensureApplication();
    WebServer site("page", kSiteFixture);
    nbtest::RunFolder folder(nbtest::Account{}, false);
    nettest::writeSettings(folder, siteSettings(site.address()));
    const QString arther = folder.file(QStringLiteral("yzlib/arther"));
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"no arther folder", [&] { QDir(arther).removeRecursively(); }},
        {"arther is a file",
            [&] {
                // The folder is replaced by an empty file of the same name, so the page cannot be
                // written beneath it.
                QDir(arther).removeRecursively();
                QFile f(arther);
                f.open(QIODevice::WriteOnly);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Harness h(folder.path());
        h.answer(msg(QStringLiteral("文件未找到，请不要随意移动本软件中的文件！"), Buttons::Ok, Icon::None).noTitle(),
            Answer::Ok);
        nettest::prepareInternet(h);
        h.afterStart([&](Harness& h) {
            WeatherView v = view(h);
            v.w.menu(QStringLiteral("程序/更新数据"));
            EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("yzlib/arther/temp.htm"))));
            // Navigates all the same; with no page file, to a blank page rather than the
            // browser's error page.
            ASSERT_EQ(v.browser->navigations.size(), 2);
            EXPECT_EQ(v.browser->navigations.last(), QStringLiteral("about:blank"));
            EXPECT_EQ(v.line(), QStringLiteral("更新失败，您可以再试一次"));
            // The load that follows never reports a failed update as done.
            v.browser->begin();
            v.browser->progress(100);
            v.browser->complete();
            EXPECT_EQ(v.state(), QStringLiteral("就绪"));
            EXPECT_EQ(v.line(), QStringLiteral("更新失败，您可以再试一次"));
        });
        EXPECT_EQ(h.run(kWindow), 0);
    }
    // Removes the file the last case left where the folder should be.
    QFile::remove(arther);
}

// A site that takes the connection and never answers, with the program's own time-outs: while
// the update waits, the program's windows answer (the main window's menu opens a window, a
// second 更新数据 starts nothing), and closing the weather window, or the main window, ends the
// update at once and without a word.
TEST(WeatherWindow, HungSiteLeavesTheProgramUsable)
{
    ensureApplication();
    // The update's read is left waiting on this socket, so only closing a window can end it within
    // the test's time bounds.
    QTcpServer mute; // listens, and never answers what it takes
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort());
    nbtest::RunFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("yzlib/arther"));
    nettest::writeSettings(folder, siteSettings(site));
    const QString main = QString::fromUtf8(kMainWindow);
    const struct {
        const char* name;
        bool closeMain; // else the weather window
    } cases[] = {
        {"weather window closed", false},
        {"main window closed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(folder.path());
        nbtest::scriptLogin(h, QStringLiteral("alice"), QStringLiteral("s3cret"));
        nettest::prepareInternet(h);
        // The defaults are restored in place of any shortened limits set earlier in this process,
        // so closing the window is what ends the wait.
        netTimeouts().web = yz::net::HttpLimits{}; // the program's own
        qint64 updateMs = -1, afterCloseMs = -1;
        std::size_t loginMessages = 0;
        h.afterStart([&](Harness& h) {
            // The number of messages shown during login is remembered, so only messages shown
            // after it count as failures.
            loginMessages = h.messages().size();
            ASSERT_TRUE(h.win(main).menu(QStringLiteral("工具/天气预报")));
            WeatherView v = view(h);
            ASSERT_TRUE(v.w);
            // The source page is preset, so an abandoned update can be shown to store nothing.
            gWeatherSourcePage = "earlier";
            QElapsedTimer sinceClose;
            bool acted = false;
            // This single-shot timer fires 500 ms into the update; because the menu call below
            // returns only when the update ends, the callback running at all shows the event loop
            // keeps turning during the wait.
            QTimer during;
            during.setSingleShot(true);
            QObject::connect(&during, &QTimer::timeout, [&] {
                acted = true;
                EXPECT_EQ(v.line(), QStringLiteral("正在连接服务器，请销候"));
                QElapsedTimer again;
                again.start();
                EXPECT_TRUE(v.w.menu(QStringLiteral("程序/更新数据")));
                // A second 更新数据 during the wait must return within 2000 ms, so it does not start a
                // second wait.
                EXPECT_LT(again.elapsed(), 2000);
                // The main window's menu must still open the mail window, which is closed again
                // before the case's own close.
                EXPECT_TRUE(h.win(main).menu(QStringLiteral("工具/报告错误")));
                Win mail = h.win(QStringLiteral("SendMessageWindow"));
                EXPECT_TRUE(mail);
                mail.close();
                // The case picks which window to close, and the clock starts just before the
                // close, so afterCloseMs measures how long the update goes on after it.
                Win closed = h.win(c.closeMain ? main : kWindow);
                sinceClose.start();
                closed.close();
                EXPECT_FALSE(closed);
            });
            during.start(500);
            QElapsedTimer clock;
            clock.start();
            v.w.menu(QStringLiteral("程序/更新数据"));
            updateMs = clock.elapsed();
            // If the timer never fired, sinceClose was never started and this gives -1, which the
            // check below rejects.
            afterCloseMs = sinceClose.isValid() ? sinceClose.elapsed() : -1;
            EXPECT_TRUE(acted);
            EXPECT_EQ(gWeatherSourcePage, QByteArray("earlier"));
        });
        EXPECT_EQ(h.run(main), 0);
        // Any message shown after login is reported, because ending the update by a close must
        // show nothing.
        for (std::size_t i = loginMessages; i < h.messages().size(); ++i)
            ADD_FAILURE() << "message: " << h.messages()[i].text.toStdString();
        // The read was waiting on the silent site, and gave up within a few seconds of the close.
        int taken = 0;
        // Drains the pending connections; exactly one means only the first update reached the
        // silent site.
        while (QTcpSocket* s = mute.nextPendingConnection()) {
            ++taken;
            delete s;
        }
        EXPECT_EQ(taken, 1);
        EXPECT_GE(afterCloseMs, 0);
        // The update must end within 5000 ms of the close; the printed figure gives the actual
        // times.
        EXPECT_LT(afterCloseMs, 5000) << "the update went on after its window closed";
        std::printf("[ figure ] hung update, %s: %lld ms in all, %lld ms after the close\n", c.name,
            static_cast<long long>(updateMs), static_cast<long long>(afterCloseMs));
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("yzlib/arther/temp.htm"))));
    }
}

// The real browser unit against the local site: the time from 更新数据 to "就绪".
TEST(WeatherWindow, RealBrowserReachesReady)
{
    // Called ahead of ensureApplication, the same order the other real-browser test keeps.
    yz::net::prepareWebEngine();
    ensureApplication();
    WebServer site("page", kSiteFixture);
    nbtest::RunFolder folder(nbtest::Account{}, false);
    QDir(folder.path()).mkpath(QStringLiteral("yzlib/arther"));
    nettest::writeSettings(folder, siteSettings(site.address()));
    Harness h(folder.path());
    nettest::prepareInternet(h);
    yz::net::useRealBrowserUnits();
    yz::net::setWebEngineModuleFolder(QStringLiteral(YZ_WEBENGINE_MODULE_DIR));
    // Started just before the run, so the first printed figure covers opening the window and
    // starting the engine.
    QElapsedTimer sinceStart; // the window's browser unit starts the engine
    h.afterStart([&](Harness& h) {
        std::printf("[ figure ] WeatherWindow with the real browser shown: %lld ms\n",
            static_cast<long long>(sinceStart.elapsed()));
        Win w = h.win(kWindow);
        EXPECT_STREQ(w->unit(QStringLiteral("超文本浏览框1")).widget()->metaObject()->className(), "QWebEngineView");
        auto* bar = w->unitAs<StatusBarUnit>(QStringLiteral("状态条1"));
        // The first update starts the engine's page process; the second shows the steady figure.
        for (const char* round : {"first", "second"}) {
            // The status panel is cleared before each round, so the wait below cannot be met by
            // the previous round's 就绪.
            bar->setPanelText(1, QString());
            QElapsedTimer clock;
            clock.start();
            w.menu(QStringLiteral("程序/更新数据"));
            // Waits up to 30000 ms for the real browser to finish loading, and prints the panel's
            // text if it never does.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bar->panelText(1) == QStringLiteral("就绪"); }, 30000))
                << bar->panelText(1).toStdString();
            std::printf("[ figure ] 更新数据 to 就绪 against the loopback site, real browser, %s update: %lld ms\n",
                round, static_cast<long long>(clock.elapsed()));
        }
        EXPECT_EQ(w->unit(QStringLiteral("透明标签1")).text(), QStringLiteral("更新完成，欢迎使用"));
    });
    sinceStart.start();
    EXPECT_EQ(h.run(kWindow), 0);
    yz::net::useFakeBrowserUnits();
}

// The run folder as `bash tools/yz run` lays it out, by the project's own script and install
// tool: 更新数据 writes the page, the real browser shows it and the update ends as done. No
// message box may show.
TEST(WeatherWindow, UpdateInARunFolderLaidOutByTheProjectsScript)
{
    yz::net::prepareWebEngine();
    ensureApplication();
    WebServer site("page", kSiteFixture);
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run"));
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs the project's run-folder script with the build directory and the target folder; its
    // output goes to the test log, and it is allowed 60000 ms to finish.
    script.start(QStringLiteral("bash"),
        {QStringLiteral(YZ_SOURCE_DIR "/tools/make-run-folder.sh"), QStringLiteral(YZ_BUILD_DIR), run});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0);
    // The settings file the script produced is edited in place, so the site points at the loopback
    // server.
    const QString settingsFile = yz::ImplSettings::filePathIn(run);
    ASSERT_TRUE(QFile::exists(settingsFile));
    ASSERT_TRUE(yz::writeIniValue(settingsFile, QStringLiteral("web"), QStringLiteral("weatherSite"), site.address()));

    Harness h(run);
    nettest::prepareInternet(h);
    yz::net::useRealBrowserUnits();
    // The web engine comes from the module the script put beside the program.
    yz::net::setWebEngineModuleFolder(run);
    h.afterStart([&](Harness& h) {
        Win w = h.win(kWindow);
        auto* bar = w->unitAs<StatusBarUnit>(QStringLiteral("状态条1"));
        auto* browser = w->unitAs<yz::net::BrowserUnit>(QStringLiteral("超文本浏览框1"));
        ASSERT_TRUE(bar && browser);
        w.menu(QStringLiteral("程序/更新数据"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->panelText(1) == QStringLiteral("就绪"); }, 30000))
            << bar->panelText(1).toStdString();
        // No message box of any kind may appear during the whole update.
        EXPECT_TRUE(h.messages().empty());
        EXPECT_EQ(readFile(QDir(run).filePath(QStringLiteral("yzlib/arther/temp.htm"))), gWeatherPageHtml);
        // The browser must end on the page file written under the run folder, not on the intro
        // page.
        EXPECT_EQ(browser->address(), yz::runPath(QStringLiteral("\\yzlib\\arther\\temp.htm")));
        EXPECT_FALSE(browser->textEmpty());
        EXPECT_EQ(w->unit(QStringLiteral("透明标签1")).text(), QStringLiteral("更新完成，欢迎使用"));
    });
    EXPECT_EQ(h.run(kWindow), 0);
    yz::net::useFakeBrowserUnits();
}

} // namespace
