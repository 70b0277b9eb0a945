// The mail report and the weather page when libcurl cannot be loaded (the program loads it at the
// first transfer): each ends in the message it shows when the network fails, and nothing reaches
// the loopback servers. A process of its own: libcurl's file is replaced by one that does not
// exist before any transfer.
#include "internet_fixture.h"
#include "netservers.h"

#include "core/runtimelibrary.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"

#include <gtest/gtest.h>

namespace {

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::notebook;

// Fixture for this file: SetUp runs before every test, so each test starts with the libcurl load
// pointed at the missing file and with the application object in place.
class WithoutCurl : public ::testing::Test {
protected:
    void SetUp() override
    {
        yz::replaceRuntimeLibraryForTest("libcurl.so.4", "libyz-test-no-such-curl.so");
        ensureApplication();
    }
};

// Returns the current text of the unit named unit in window w; the name comes in as UTF-8 so the
// Chinese unit names can be passed as plain literals.
QString text(Win& w, const char* unit)
{
    return w->unit(QString::fromUtf8(unit)).text();
}

TEST_F(WithoutCurl, TheMailReportEndsInTheConnectFailure)
{
    nettest::MailServer server("secure");
    // A port above 0 shows the mail server is listening before the settings point at it, so an
    // empty mailbox at the end means the program never connected.
    ASSERT_GT(server.port(), 0);
    nbtest::RunFolder folder(nbtest::Account{}, false);
    // Every mail setting gets a usable value, including the loopback certificate as the CA file,
    // so the only thing that can fail is the loading of libcurl.
    nettest::writeSettings(folder,
        {{QStringLiteral("mail/server"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("mail/port"), QString::number(server.port())},
            {QStringLiteral("mail/account"), nettest::kMailLogin},
            {QStringLiteral("mail/password"), nettest::kMailPassword},
            {QStringLiteral("mail/sender"), QStringLiteral("reporter@example.com")},
            {QStringLiteral("mail/recipient"), QStringLiteral("author@example.com")},
            {QStringLiteral("mail/caFile"), nettest::loopbackCertificate().certFile}});
    const QString window = QStringLiteral("SendMessageWindow");
    Harness h(folder.path());
    // The answer is registered before the run, so the message box the failed send shows is closed
    // with Ok.
    h.answer(
        msg(QStringLiteral("连接服务器超时，请检查网络或再试一次！！"), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
    nettest::prepareInternet(h);
    // The four edit boxes are filled and the send button is pressed; afterwards the label must
    // show the failure to start the mail component, and the message text must still be in its box.
    h.afterStart([&window](Harness& h) {
        Win w = h.win(window);
        w.unit(QStringLiteral("编辑框4")).type(QStringLiteral("消息"));
        w.unit(QStringLiteral("编辑框1")).type(QStringLiteral("名"));
        w.unit(QStringLiteral("编辑框2")).type(QStringLiteral("1"));
        w.unit(QStringLiteral("编辑框3")).type(QStringLiteral("a@b.c"));
        w.unit(QStringLiteral("按钮1")).click();
        EXPECT_EQ(text(w, "透明标签1"), QStringLiteral("错误描述：邮件组件无法启动"));
        EXPECT_EQ(text(w, "编辑框4"), QStringLiteral("消息"));
    });
    EXPECT_EQ(h.run(window), 0);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(WithoutCurl, TheWeatherUpdateEndsInTheCheckFailure)
{
    // The served page holds the map marker, so a failed update here cannot come from a page
    // without blocks.
    nettest::WebServer site("page", "<html>index_map.gif</html>");
    nbtest::RunFolder folder(nbtest::Account{}, false);
    // The arther folder exists, so a missing folder is not the cause of the failure.
    QDir(folder.path()).mkpath(QStringLiteral("yzlib/arther"));
    nettest::writeSettings(folder, {{QStringLiteral("web/weatherSite"), site.address()}});
    const QString window = QStringLiteral("WeatherWindow");
    Harness h(folder.path());
    h.answer(msg(QStringLiteral("数据校检失败，请检查网络连接，或再试一次！"), Buttons::Ok, Icon::Information)
                 .withTitle(QStringLiteral("导入数据")),
        Answer::Ok);
    nettest::prepareInternet(h);
    h.afterStart([&window](Harness& h) {
        Win w = h.win(window);
        w.menu(QStringLiteral("程序/更新数据"));
        EXPECT_EQ(text(w, "透明标签1"), QStringLiteral("校检失败，您可以再试一次"));
        // An empty source page here and no temp.htm afterwards show the update failed before any
        // page was read.
        EXPECT_TRUE(gWeatherSourcePage.isEmpty());
    });
    EXPECT_EQ(h.run(window), 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("yzlib/arther/temp.htm"))));
}

} // namespace
