// A child process saves documents (new, in place), purges and changes the account without
// pause; the parent kills it with SIGKILL at random moments. After every kill the store must
// open, pass its integrity check and hold, for every document, one whole version: never a
// blank or half-written record, never an older version than one already seen.
#include "store_test_util.h"

#include <map>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yz;
using namespace yz::testutil;

namespace {

QByteArray content(const QByteArray& name, int version)
{
    // Sizes from 1 KB to about 300 KB so that some writes span many pages.
    const uint32_t h = static_cast<uint32_t>(qHash(name) ^ (static_cast<uint32_t>(version) * 2654435761u));
    const int size = 1024 + static_cast<int>(h % (300 * 1024));
    QByteArray out = name + ':' + QByteArray::number(version) + ':';
    const QByteArray unit = QByteArray::number(h, 16);
    while (out.size() < size)
        out += unit;
    return out;
}

QByteArray timeText(int version)
{
    return "v" + QByteArray::number(version);
}

[[noreturn]] void childLoop(const StorePaths& paths, unsigned seed)
{
    PrivateStore s;
    if (s.storeOpenPair(paths, kAlias, kPassword) != StoreStatus::Ok)
        _exit(3);
    std::mt19937 rng(seed);
    for (int step = 0;; ++step) {
        const int count = s.storeRecordCount();
        const int op = static_cast<int>(rng() % 10);
        if (op < 4 || count < 3) {
            // save as new: one transaction for the blank record and its fields
            const QByteArray name = "doc" + QByteArray::number(seed) + "_" + QByteArray::number(step);
            auto t = s.beginTransaction();
            if (s.storeAddBlankRecord()
                && s.storeWriteFields({{Field::fn, name}, {Field::word, content(name, 1)}, {Field::time, timeText(1)}}))
                t.commit();
        } else if (op < 8) {
            // save in place on a random document
            s.storeFirst();
            const int target = 2 + static_cast<int>(rng() % static_cast<unsigned>(count - 1));
            for (int i = 1; i < target; ++i)
                s.storeSkip();
            const QByteArray name = s.storeReadField(Field::fn);
            const int v = s.storeReadField(Field::time).mid(1).toInt() + 1;
            s.storeWriteFields({{Field::word, PrivateStore::ValueRoutine([&] { return content(name, v); })},
                {Field::time, timeText(v)}});
        } else if (op < 9) {
            // purge one document: unmark the others, pack, mark them again, as one unit
            s.storeFirst();
            s.storeSkip();
            const QByteArray victim = s.storeReadField(Field::fn);
            auto t = s.beginTransaction();
            if (s.storeMarkDeleted(nameIs(victim.constData())) && s.storePack())
                t.commit();
        } else {
            const QByteArray k = QByteArray::number(step);
            s.storeFirst();
            s.storeWriteFields({{Field::user, "u" + k}, {Field::password, "p" + k}});
        }
    }
}

TEST(StoreCrash, KilledAtRandomMomentsTheStoreStaysWhole)
{
    TempRun run;
    ASSERT_EQ(run.make({}, {"u0", "p0", "v-crash"}), StoreStatus::Ok);
    const int kills =
        qEnvironmentVariableIntValue("YZ_CRASH_KILLS") > 0 ? qEnvironmentVariableIntValue("YZ_CRASH_KILLS") : 30;
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::map<QByteArray, int> seen; // last version seen per document name
    int interrupted = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            childLoop(run.live, rng());
        usleep(5000 + rng() % 60000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
        if (QFile::exists(run.live.mainFile + "-journal") || QFile::exists(run.live.companionFile + "-journal"))
            ++interrupted;

        PrivateStore s;
        ASSERT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Ok);
        QString detail;
        ASSERT_EQ(s.integrityCheck(&detail), StoreStatus::Ok) << detail.toStdString();

        s.storeFirst();
        const QByteArray user = s.storeReadField(Field::user);
        ASSERT_TRUE(user.startsWith('u'));
        EXPECT_EQ(s.storeReadField(Field::password), "p" + user.mid(1));
        EXPECT_EQ(s.storeReadField(Field::bz), "v-crash");
        std::map<QByteArray, int> now;
        const int n = s.storeRecordCount();
        s.storeSkip();
        for (int i = 2; i <= n; ++i, s.storeSkip()) {
            const QByteArray name = s.storeReadField(Field::fn);
            const QByteArray time = s.storeReadField(Field::time);
            ASSERT_FALSE(name.isEmpty()) << "blank record " << i;
            ASSERT_TRUE(time.startsWith('v')) << "record " << i << " without its time";
            const int v = time.mid(1).toInt();
            ASSERT_EQ(s.storeReadField(Field::word), content(name, v)) << name.toStdString() << " v" << v;
            EXPECT_FALSE(s.storeIsDeleted());
            ASSERT_TRUE(now.emplace(name, v).second) << "name twice: " << name.toStdString();
            auto it = seen.find(name);
            if (it != seen.end()) {
                EXPECT_GE(v, it->second) << name.toStdString() << " went back to an older version";
            }
        }
        seen = now;
        ASSERT_TRUE(s.storeClose());
    }
    // The kills must have hit transactions in flight now and then, or the test shows nothing.
    RecordProperty("interrupted", interrupted);
    std::printf("kills: %d, with a journal left behind: %d\n", kills, interrupted);
}

} // namespace
