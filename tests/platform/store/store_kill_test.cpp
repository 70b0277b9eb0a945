// A store operation killed with SIGKILL at a system call, then the next start: the start is
// never refused, it opens a whole pair with every committed document, and it leaves no staging
// copy, no old pair and no super-journal behind. The operations run in yz_store_op, killed by
// strace at the n-th call of one system call; the calls are found by a traced run first.
//
// The loop kills at every call of the save, the backup and the restore that names, links,
// removes, syncs or locks a file, and at a sample of their other calls: 10 of each operation by
// default (about 80 kills, well under a minute), YZ_STORE_KILLS=N of each, or with
// YZ_STORE_KILLS=all at every system call of the three (over a thousand kills; the long run, by
// hand: YZ_STORE_KILLS=all build/tests/platform/store/yz_store_kill_test --gtest_filter='*Loop*').
#include "store_kill_util.h"

#include <random>

using namespace yz;
using namespace yz::killtest;

namespace {

// The whole start of a run folder whose lock file a killed start left as it was at the kill.
TEST(StoreKills, ALockFileLeftByAKilledStartIsTakenOver)
{
    REQUIRE_STRACE();
    KillRun run;
    const QString lockName = QStringLiteral("yzlib/msdb32.lock");
    const std::vector<KillPoint> points = run.pointsOn(lockName);
    ASSERT_FALSE(points.empty());
    for (const KillPoint& p : points) {
        SCOPED_TRACE(p.text());
        KillRun::Copy copy = run.copy();
        ASSERT_TRUE(copy.killAt(p, {QStringLiteral("start"), copy.root()}, lockName));
        copy.expectStart();
        copy.expectLive(run.liveDocuments());
        copy.expectNoLeftovers();
    }
    std::printf("lock file: %zu kill points\n", points.size());
}

// A lock file with any content and no live holder, as a power cut or a killed program leaves it.
TEST(StoreKills, ALockFileWithoutALiveHolderIsTakenOverWhateverItHolds)
{
    REQUIRE_HELPER();
    KillRun run;
    const std::pair<const char*, QByteArray> contents[] = {
        {"empty", {}},
        {"garbage", QByteArray("\x01\xff garbage\n\n", 13)},
        {"a half-written number", "12"},
        {"the number of a live process that holds nothing", QByteArray::number(::getppid()) + "\nhost\nyzbox\n"},
        {"the number of this very test", QByteArray::number(::getpid()) + "\n"},
    };
    for (const auto& [what, bytes] : contents) {
        SCOPED_TRACE(what);
        KillRun::Copy copy = run.copy();
        ASSERT_TRUE(testutil::writeAllBytes(copy.path(QStringLiteral("yzlib/msdb32.lock")), bytes));
        copy.expectStart();
        copy.expectLive(run.liveDocuments());
    }
}

// Every rename, link, removal and sync of a restore and of a backup over an earlier one of the
// same name. After the next start the live pair is the restored one if it was whole, else the
// pair from before, and the pair under the backup's name is the old one or the new one, both
// whole; the start never asks.
TEST(StoreKills, ARestoreOrABackupKilledAtAnyStepLeavesWholePairs)
{
    REQUIRE_STRACE();
    KillRun run;
    for (const Operation& op : {run.restore(), run.backup()}) {
        SCOPED_TRACE(op.name);
        const std::vector<KillPoint> points = filesystemSteps(run.pointsOf(op));
        // At least: the renames of the swap or the switch and a sync of the folder.
        ASSERT_GE(points.size(), 4u);
        for (const KillPoint& p : points) {
            SCOPED_TRACE(p.text());
            run.killAndStart(op, p);
        }
        std::printf("%s: %zu kill points\n", op.name.c_str(), points.size());
    }
}

// The loop over save, backup and restore. Nothing lost, no start refused, nothing left.
TEST(StoreKills, KillLoopOverSaveBackupAndRestore)
{
    REQUIRE_STRACE();
    KillRun run;
    const QString asked = qEnvironmentVariable("YZ_STORE_KILLS");
    const bool all = asked == QLatin1String("all");
    const size_t others = asked.toUInt() > 0 ? asked.toUInt() : 10;
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int kills = 0, refused = 0, lost = 0;
    for (const Operation& op : {run.save(), run.backup(), run.restore()}) {
        std::vector<KillPoint> points = run.pointsOf(op);
        const size_t traced = points.size();
        if (!all)
            points = sampleOf(points, others, rng);
        for (const KillPoint& p : points) {
            SCOPED_TRACE(op.name + " " + p.text());
            const KillRun::Result r = run.killAndStart(op, p);
            ++kills;
            refused += r.startRefused ? 1 : 0;
            lost += r.documentsLost;
            if (::testing::Test::HasFatalFailure())
                return;
        }
        std::printf("%s: %zu system calls traced, %zu killed\n", op.name.c_str(), traced, points.size());
    }
    std::printf("kill loop: %d kills, %d documents lost, %d starts refused\n", kills, lost, refused);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(refused, 0);
}

} // namespace
