// The notebook's own start after a store operation was killed with SIGKILL at a step (the
// operation runs in yz_store_op, killed by strace): the login comes with no question before it,
// the store lists every document it committed, and nothing the killed run left stays behind.
#include "fixture.h"
#include "store_kill_util.h"

#include "globals.h"
#include "mainwindow.h"

#include "store/privatestore.h"
#include "store/storefiles.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace yz;
using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::killtest;

const QString kMain = QString::fromUtf8(notebook::kMainWindow);

// Builds one fixture document per name, in the given order, each with its image from
// storeop::documentImage, the same fixed timestamp and the flag false, so the two stores differ
// only by name.
std::vector<fixtures::FixtureDocument> documents(const QStringList& names)
{
    std::vector<fixtures::FixtureDocument> out;
    for (const QString& n : names)
        out.push_back({n.toUtf8(), storeop::documentImage(n.toUtf8()), "2026-01-01 10:00:00", false});
    return out;
}

// Walks the store from its first record and skips record 0 (i > 0), so only names from the second
// record on are returned. For example, records [r0, 甲, 乙] give {甲, 乙}. storeSkip runs after each
// pass through the comma expression.
QStringList documentsOf(PrivateStore& s)
{
    QStringList names;
    s.storeFirst();
    const int count = s.storeRecordCount();
    for (int i = 0; i < count; ++i, s.storeSkip())
        if (i > 0)
            names << s.storeReadText(Field::fn);
    return names;
}

// The n-th rename (from 0) of the operation the traced helper did.
KillPoint nthRename(const std::vector<KillPoint>& points, size_t n)
{
    // rfind at position 0 is a prefix test, so every syscall whose name starts with "rename"
    // counts. If there are fewer than n+1 of them, the EXPECT fails the test and a placeholder
    // point is returned so the picker still yields a value.
    std::vector<KillPoint> renames;
    for (const KillPoint& p : points)
        if (p.syscall.rfind("rename", 0) == 0)
            renames.push_back(p);
    EXPECT_GT(renames.size(), n);
    return renames.size() > n ? renames[n] : KillPoint{"rename", 1000};
}

// pick chooses the kill point from the points traced on the copy. onlyPath limits the counting to
// calls on that one file.
struct KillCase {
    const char* what;
    QStringList args; // for the helper, after the run folder: the operation and its argument
    QString onlyPath; // the file whose calls are counted (relative), "" for the operation's
    std::function<KillPoint(const std::vector<KillPoint>&)> pick;
    QStringList liveAfter; // what the store lists after the next start
    QStringList backupAfter; // what databak/old.bak holds then
};

TEST(StartAfterKill, TheNotebookStartsWithoutAQuestionAndWithEveryCommittedDocument)
{
    REQUIRE_STRACE();
    ensureApplication();
    // live goes into the main store and older into the backup. The backup case expects the backup
    // to hold live afterwards; the other cases expect it to still hold older.
    const QStringList live = {QStringLiteral("甲"), QStringLiteral("乙")};
    const QStringList older = {QStringLiteral("旧")};
    const QString backup = QStringLiteral("databak/old.bak");
    const KillCase cases[] = {
        {"a start killed between the lock file's creation and its first write", {QStringLiteral("start")},
            QStringLiteral("yzlib/msdb32.lock"),
            [](const std::vector<KillPoint>& p) {
                // With onlyPath set to the lock file, this is the first write or pwrite64 on it. A
                // placeholder is returned when none was traced.
                const auto w = std::find_if(p.begin(), p.end(),
                    [](const KillPoint& k) { return k.syscall == "write" || k.syscall == "pwrite64"; });
                EXPECT_NE(w, p.end());
                return w == p.end() ? KillPoint{"write", 1} : *w;
            },
            live, older},
        {"a restore killed with the live pair moved aside", {QStringLiteral("restore"), backup}, {},
            [](const std::vector<KillPoint>& p) { return nthRename(p, 2); }, live, older},
        {"a restore killed with the restored main file in place", {QStringLiteral("restore"), backup}, {},
            [](const std::vector<KillPoint>& p) { return nthRename(p, 3); }, live, older},
        {"a backup killed between its two renames", {QStringLiteral("backup"), backup}, {},
            [](const std::vector<KillPoint>& p) { return nthRename(p, 2); }, live, live},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder so no state from one kill carries into the next.
        nbtest::RunFolder folder;
        {
            // Scoped so the store is out of scope before the backup is built and the helper runs.
            PrivateStore s;
            ASSERT_TRUE(s.storeOpen(folder.paths().mainFile, QStringLiteral("prep"), nbtest::kAccessPassword));
            for (const fixtures::FixtureDocument& d : documents(live))
                ASSERT_TRUE(fixtures::appendDocument(s, d));
        }
        // The backup pair has its own credentials and only the older document, so its contents
        // show whether the killed operation touched it.
        ASSERT_EQ(fixtures::makeFixtureStore(StorePaths::forBackup(folder.file(backup)), nbtest::kAccessPassword,
                      {"bob", "pw", "v-old"}, documents(older)),
            StoreStatus::Ok);
        // Helper arguments are the operation, the run folder, then the operation's argument as a
        // path inside that folder. For example: {"restore", folder, folder/databak/old.bak}.
        QStringList args = {c.args.first(), folder.path()};
        if (c.args.size() > 1)
            args << folder.file(c.args[1]);
        // The kill point is found on a copy, so that the traced run changes nothing here.
        const std::vector<KillPoint> points = [&] {
            QTemporaryDir copy;
            // Copies every file of yzlib and databak, hidden ones included, so the traced run sees
            // the same store.
            for (const QString& sub : {QStringLiteral("yzlib"), QStringLiteral("databak")}) {
                QDir().mkpath(copy.filePath(sub));
                for (const QString& f : QDir(folder.file(sub)).entryList(QDir::Files | QDir::Hidden))
                    QFile::copy(folder.file(sub + QLatin1Char('/') + f), copy.filePath(sub + QLatin1Char('/') + f));
            }
            QStringList copyArgs = args;
            // Rewrites every argument that points into the real folder so that it points into the
            // copy.
            for (QString& a : copyArgs)
                a.replace(folder.path(), copy.path());
            return tracedPoints(copyArgs, c.onlyPath.isEmpty() ? QString() : copy.filePath(c.onlyPath));
        }();
        const KillPoint p = c.pick(points);
        SCOPED_TRACE(p.text());
        // Kills the same operation in the real folder at the point chosen on the copy. The counted
        // file is now the real one.
        const ProcResult killed = killHelperAt(p, args, c.onlyPath.isEmpty() ? QString() : folder.file(c.onlyPath));
        ASSERT_TRUE(killed.killed) << killed.out.toStdString();

        // A normal start with a scripted login. The afterStart hook reads what the opened store
        // lists.
        Harness h(folder.path());
        nbtest::scriptLogin(h, QStringLiteral("alice"), QStringLiteral("s3cret"));
        nbtest::prepare(h);
        QStringList listed;
        h.afterStart([&](Harness&) {
            PrivateStore* s = notebook::store();
            ASSERT_TRUE(s);
            listed = documentsOf(*s);
        });
        EXPECT_EQ(h.run(kMain), 0);
        EXPECT_EQ(listed, c.liveAfter);
        // The backup is opened as a pair only after the run, to check what the next start left in
        // it.
        PrivateStore b;
        ASSERT_EQ(
            b.storeOpenPair(StorePaths::forBackup(folder.file(backup)), QStringLiteral("b"), nbtest::kAccessPassword),
            StoreStatus::Ok);
        EXPECT_EQ(documentsOf(b), c.backupAfter);
        b.storeClose();
        // Only these files may remain. Any extra file the killed run left, such as the lock file,
        // fails this check.
        EXPECT_EQ(QDir(folder.file(QStringLiteral("yzlib"))).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("msdb32.dll"), QStringLiteral("msdb32.edt"), QStringLiteral("yzbox.ini")}));
        EXPECT_EQ(QDir(folder.file(QStringLiteral("databak"))).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("old.bak"), QStringLiteral("old.bak.edt")}));
    }
}

} // namespace
