// Reading a page: the body of a good answer; an error status, an oversized or stalled answer and
// other schemes are failures with a text.
#include "net/http.h"

#include "gui/testdriver/driver.h"
#include "netservers.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace yz::net;
using nettest::WebServer;

TEST(Http, AnswersAndFailures)
{
    yz::gui::test::ensureApplication();
    const QByteArray page = "<html>\xcc\xec\xc6\xf8 index_map.gif</html>"; // GBK bytes stay as they are
    WebServer good("page", page), missing("missing"), empty("empty"), huge("huge"), silent("silent");
    const HttpLimits limits{1000, 1500, 8 * 1024 * 1024};
    const struct {
        const char* name;
        QString url;
        bool ok;
        QByteArray body;
    } cases[] = {
        {"page", good.address(), true, page},
        {"page under a path", good.address() + QStringLiteral("/any/path"), true, page},
        {"not found", missing.address(), false, {}},
        {"empty body", empty.address(), true, {}},
        {"50 MB body", huge.address(), false, {}},
        {"stalled body", silent.address(), false, {}},
        {"closed port", QStringLiteral("http://127.0.0.1:%1").arg(nettest::closedPort()), false, {}},
        {"file scheme", QStringLiteral("file:///etc/passwd"), false, {}},
        {"ftp scheme", QStringLiteral("ftp://127.0.0.1/"), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = httpGet(c.url, limits);
        EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(httpReadUrl(c.url, limits), c.body);
    }
}

TEST(Http, SizeCapCountsTheBody)
{
    yz::gui::test::ensureApplication();
    WebServer good("page", QByteArray(1000, 'a'));
    EXPECT_TRUE(httpGet(good.address(), {1000, 2000, 1000}).ok());
    const HttpResult over = httpGet(good.address(), {1000, 2000, 999});
    EXPECT_FALSE(over.ok());
    EXPECT_TRUE(over.body.isEmpty());
}

// A read waiting on a server that takes the connection and never answers ends soon after its
// stop flag turns, long before its own time-outs.
TEST(Http, StopFlagEndsAReadThatWaits)
{
    yz::gui::test::ensureApplication();
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stop.store(true);
    });
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = httpGet(QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort()), {}, &stop);
    caller.join();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.body.isEmpty());
    // About a second after the flag, with room for a busy machine; the read's own time-out is 60 s.
    EXPECT_LT(clock.elapsed(), 500 + 1000 + 4000);
}

} // namespace
