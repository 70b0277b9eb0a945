// One SNTP query against a time server on loopback: the offset, silence and garbage.
#include "net/sntp.h"

#include "gui/testdriver/driver.h"
#include "netservers.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using namespace yz::net;
using nettest::TimeServer;

TEST(Sntp, OffsetOfTheServersClock)
{
    yz::gui::test::ensureApplication();
    const double offsets[] = {3600.0, -86400.5, 0.0};
    for (double seconds : offsets) {
        TimeServer server("good", seconds);
        ASSERT_GT(server.port(), 0);
        const SntpResult r = sntpQuery(server.address(), 2000);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_NEAR(double(r.offsetMs), seconds * 1000, 250.0);
    }
}

TEST(Sntp, FailuresEndWithinTheTimeOut)
{
    yz::gui::test::ensureApplication();
    TimeServer silent("silent"), garbage("garbage");
    const struct {
        const char* name;
        QString server;
    } cases[] = {
        {"silent server", silent.address()},
        {"garbage answer", garbage.address()},
        {"no server", QString()},
        {"bad port", QStringLiteral("127.0.0.1:99999")},
        {"closed port", QStringLiteral("127.0.0.1:%1").arg(nettest::closedPort())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const SntpResult r = sntpQuery(c.server, 300);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

} // namespace
