// Backup, restore and start-up repair at file level, and the lock between instances.
#include "store_test_util.h"

#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yz;
using namespace yz::testutil;

namespace {

using Records = std::vector<std::pair<std::string, bool>>;

// Only plain and hidden files are listed, sorted by name, so lists compare equal regardless of the
// order the directory returns them in; a subfolder never shows up here.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A run folder with an open store of documents a, b (b recycled), and a backup of it taken
// before c was added.
struct Scene : TempRun {
    // Opened on the live pair in the constructor and left open, so the backup and restore calls
    // below run against an open store.
    PrivateStore store;
    StorePaths backup;
    // What listRecords gives for the backup: an entry with an empty name, then a, then b recycled;
    // c is missing because it was added after the backup.
    Records backupRecords{{"", false}, {"a", false}, {"b", true}};
    Scene()
    {
        // The order matters: the backup is taken before c is appended, so the live pair and the
        // backup differ by c and a restore can be told apart from no change.
        EXPECT_EQ(make({doc("a"), doc("b", true)}), StoreStatus::Ok);
        QDir(dir.path()).mkpath(QStringLiteral("databak"));
        backup = StorePaths::forBackup(path(QStringLiteral("databak/one.bak")));
        EXPECT_EQ(store.storeOpenPair(live, kAlias, kPassword), StoreStatus::Ok);
        EXPECT_TRUE(backupStoreFiles(live, backup, &store).ok());
        EXPECT_TRUE(fixtures::appendDocument(store, doc("c")));
    }
    // Both live files are joined, so one comparison proves neither file changed.
    QByteArray liveBytes() { return readAll(live.mainFile) + readAll(live.companionFile); }
    // The store is still usable: a save as new works right away.
    bool usable()
    {
        if (!store.isOpen())
            return false;
        // Moves to the first record before appending; the integrity check then shows the pair is
        // still consistent after a write.
        store.storeFirst();
        return fixtures::appendDocument(store, doc("after")) && store.integrityCheck() == StoreStatus::Ok;
    }
};

TEST(StoreBackup, WritesBothFilesOwnerOnlyAndTheyOpenAsAStore)
{
    Scene sc;
    EXPECT_EQ(validateStorePair(sc.backup, kPassword), StoreStatus::Ok);
    for (const QString& f : {sc.backup.mainFile, sc.backup.companionFile}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
        // Only the permission bits are kept; 0600 means owner read and write and nothing for
        // anyone else.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Exactly the two backup files, with no staging or temporary file left behind.
    EXPECT_EQ(filesIn(sc.path("databak")), QStringList({"one.bak", "one.bak.edt"}));
    PrivateStore b;
    ASSERT_EQ(b.storeOpenPair(sc.backup, "b", kPassword), StoreStatus::Ok);
    EXPECT_EQ(listRecords(b), sc.backupRecords);
}

// One backup fault: prepare damages the scene and returns the target pair, and expect is the
// result the backup must give.
struct BackupFault {
    const char* what;
    std::function<StorePaths(Scene&)> prepare; // returns the target
    BackupResult expect;
};

TEST(StoreBackup, FaultsLeaveNoHalfPairAndTheLiveStoreUntouched)
{
    const BackupFault cases[] = {
        {"target is the live main file", [](Scene& s) { return StorePaths::forBackup(s.live.mainFile); },
            BackupResult::TargetIsLiveStore},
        {"target's companion would be the live companion",
            [](Scene& s) { return StorePaths::forBackup(s.path("yzlib/msdb32")); }, BackupResult::TargetIsLiveStore},
        {"target is the live store through another path",
            [](Scene& s) { return StorePaths::forBackup(s.path("yzlib/../yzlib/./msdb32.dll")); },
            BackupResult::TargetIsLiveStore},
        {"target folder cannot be written",
            [](Scene& s) {
                // A plain file stands where a folder is needed, so nothing can be created under
                // it.
                writeAllBytes(s.path("databak/notadir"), "x");
                return StorePaths::forBackup(s.path("databak/notadir/two.bak"));
            },
            BackupResult::CopyFailed},
        {"the companion target cannot be written",
            [](Scene& s) {
                // A non-empty directory takes the companion target's name, so the companion cannot
                // be written while the main target could be, which tests that no half pair
                // remains.
                QDir(s.path("databak")).mkpath("two.bak.edt/blocker");
                return StorePaths::forBackup(s.path("databak/two.bak"));
            },
            BackupResult::CopyFailed},
        {"the live companion is missing",
            [](Scene& s) {
                // Moving the live companion away also makes the yzlib and byte checks below take
                // their missing-companion branch.
                QFile::rename(s.live.companionFile, s.path("moved.edt"));
                return StorePaths::forBackup(s.path("databak/two.bak"));
            },
            BackupResult::SourceMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Scene for each case, so one case's damage never reaches the next.
        Scene sc;
        const QByteArray before = sc.liveBytes();
        const StorePaths target = c.prepare(sc);
        // Taken after prepare, so files the case itself made count as expected and only files left
        // by the backup show up as a difference.
        const QStringList bakPrepared = filesIn(sc.path("databak"));
        const BackupOutcome out = backupStoreFiles(sc.live, target, &sc.store);
        EXPECT_EQ(out.result, c.expect) << out.detail.toStdString();
        // A main file at the target may exist only when it is the live main file itself, as in the
        // TargetIsLiveStore cases.
        EXPECT_FALSE(QFileInfo(target.mainFile).isFile() && !sameFile(target.mainFile, sc.live.mainFile));
        EXPECT_EQ(filesIn(sc.path("databak")), bakPrepared);
        const bool companionThere = QFile::exists(sc.live.companionFile);
        EXPECT_EQ(filesIn(sc.path("yzlib")),
            companionThere ? QStringList({"msdb32.dll", "msdb32.edt"}) : QStringList({"msdb32.dll"}));
        // Without the companion, liveBytes and usable have nothing whole to check, so they run
        // only when it is still there.
        if (companionThere) {
            EXPECT_EQ(sc.liveBytes(), before);
            EXPECT_TRUE(sc.usable());
        }
    }
}

TEST(StoreBackup, RefusedWhileACompositeIsOpen)
{
    Scene sc;
    // Held for the rest of the test, so the transaction is still open when the backup is asked
    // for.
    auto t = sc.store.beginTransaction();
    ASSERT_TRUE(sc.store.storeAddBlankRecord());
    EXPECT_EQ(backupStoreFiles(sc.live, StorePaths::forBackup(sc.path("databak/two.bak")), &sc.store).result,
        BackupResult::StoreNotIdle);
    EXPECT_FALSE(QFile::exists(sc.path("databak/two.bak")));
}

TEST(StoreRestore, ReplacesBothFilesAndTheStoreGoesOn)
{
    Scene sc;
    // The open store is passed in, and the assertions below show it is open on the restored pair
    // afterwards.
    const RestoreOutcome out = restoreStoreFiles(sc.store, kAlias, sc.live, sc.backup, kPassword);
    ASSERT_EQ(out.result, RestoreResult::Restored) << out.detail.toStdString();
    EXPECT_EQ(listRecords(sc.store), sc.backupRecords);
    EXPECT_TRUE(sc.usable());
    // No staging copy, old pair or journal is left beside the live pair.
    EXPECT_EQ(filesIn(sc.path("yzlib")), QStringList({"msdb32.dll", "msdb32.edt"}));
    // The backup itself is untouched by the restore and by the saves after it.
    PrivateStore b;
    ASSERT_EQ(b.storeOpenPair(sc.backup, "b", kPassword), StoreStatus::Ok);
    EXPECT_EQ(listRecords(b), sc.backupRecords);
}

struct RestoreFault {
    const char* what;
    std::function<StorePaths(Scene&)> prepare; // returns the chosen pair
    std::vector<StoreStatus> expect; // a damaged file may not even look like a store
};

// Shared by the restore test and the repair test, so both refuse the same bad choices.
std::vector<RestoreFault> restoreFaults()
{
    return {
        {"the backup's companion is missing",
            [](Scene& s) {
                QFile::remove(s.backup.companionFile);
                return s.backup;
            },
            {StoreStatus::CompanionMissing}},
        {"the backup is corrupt",
            [](Scene& s) {
                // Every 97th byte from offset 4096 on is XORed and the start of the file is kept;
                // for an 8192-byte file that changes 43 bytes. Since the result may or may not
                // still look like a store, both statuses are accepted.
                QByteArray b = readAll(s.backup.mainFile);
                for (qsizetype i = 4096; i < b.size(); i += 97)
                    b[i] = static_cast<char>(b[i] ^ 0x5a);
                writeAllBytes(s.backup.mainFile, b);
                return s.backup;
            },
            {StoreStatus::Corrupt, StoreStatus::NotAStore}},
        {"the backup is truncated",
            [](Scene& s) {
                // Only the first 100 bytes are kept.
                writeAllBytes(s.backup.mainFile, readAll(s.backup.mainFile).left(100));
                return s.backup;
            },
            {StoreStatus::Corrupt, StoreStatus::NotAStore}},
        {"the chosen file is a foreign file",
            [](Scene& s) {
                writeAllBytes(s.path("databak/foreign.bak"), "MZ\x90\x00 not ours");
                writeAllBytes(s.path("databak/foreign.bak.edt"), "nor this");
                return StorePaths::forBackup(s.path("databak/foreign.bak"));
            },
            {StoreStatus::NotAStore}},
        {"the backup was made under another access password",
            [](Scene& s) {
                const auto p = StorePaths::forBackup(s.path("databak/other.bak"));
                // The pair is created with a password argument other than kPassword, so the
                // restore must refuse it as the wrong key.
                fixtures::makeFixtureStore(p, "00000000000", defaultAccount());
                return p;
            },
            {StoreStatus::WrongKey}},
        {"main file and companion come from different backups",
            [](Scene& s) {
                const auto two = StorePaths::forBackup(s.path("databak/two.bak"));
                // two.bak is taken after c was added, so its companion comes from a different
                // backup than one.bak; the call's result is not checked.
                backupStoreFiles(s.live, two, &s.store);
                QFile::remove(s.backup.companionFile);
                QFile::copy(two.companionFile, s.backup.companionFile);
                return s.backup;
            },
            {StoreStatus::NotAPair}},
        {"the chosen file is the live store", [](Scene& s) { return StorePaths::forBackup(s.live.mainFile); },
            {StoreStatus::InvalidArgument}},
    };
}

TEST(StoreRestore, ABadChoiceIsRefusedBeforeAnythingIsTouched)
{
    for (const auto& c : restoreFaults()) {
        SCOPED_TRACE(c.what);
        Scene sc;
        const StorePaths chosen = c.prepare(sc);
        // Captured after prepare, because one case runs a backup of the live store while
        // preparing.
        const QByteArray before = sc.liveBytes();
        const RestoreOutcome out = restoreStoreFiles(sc.store, kAlias, sc.live, chosen, kPassword);
        EXPECT_EQ(out.result, RestoreResult::NotRestored);
        // Matched against a list, because a damaged file may be reported either as corrupt or as
        // not a store.
        EXPECT_NE(std::find(c.expect.begin(), c.expect.end(), out.status), c.expect.end())
            << int(out.status) << " " << out.detail.toStdString();
        EXPECT_EQ(sc.liveBytes(), before);
        EXPECT_EQ(filesIn(sc.path("yzlib")), QStringList({"msdb32.dll", "msdb32.edt"}));
        EXPECT_TRUE(sc.usable());
    }
}

// A journal left hot by a crash of some earlier moment must never be played into a restored
// pair: the restored content would silently mix old pages into the backup.
TEST(StoreRestore, AStaleHotJournalIsNeverApplied)
{
    Scene sc;
    // Make a hot journal for a copy of the live main file: a transaction that spilled its
    // changes to the file, caught before it ended.
    const QString copy = sc.path("copy.dll");
    // The journal is made for a copy, so the live store is never touched while it is built.
    ASSERT_TRUE(QFile::copy(sc.live.mainFile, copy));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
    // With cache_size=1 the open transaction cannot hold its changes in memory and spills them to
    // the file, so a rollback journal is written. It inserts 200 rows and gives every row a
    // 3000-byte value before the journal is read while still in progress.
    ASSERT_EQ(sqlite3_exec(db,
                  "PRAGMA cache_size=1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM "
                  "n WHERE i<200) INSERT INTO records(seq, uid) SELECT 1000+i, randomblob(16) FROM n;"
                  "UPDATE records SET time=randomblob(3000);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    const QByteArray journal = readAll(copy + "-journal");
    // The rollback undoes the copy, but the bytes already read stay a journal that would still
    // roll back pages.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_GT(journal.size(), 4096);
    // Placed under the name SQLite looks for as the live main file's rollback journal, so a
    // careless open would play it back.
    ASSERT_TRUE(writeAllBytes(sc.live.mainFile + "-journal", journal));

    const RestoreOutcome out = restoreStoreFiles(sc.store, kAlias, sc.live, sc.backup, kPassword);
    ASSERT_EQ(out.result, RestoreResult::Restored) << out.detail.toStdString();
    // The restore must have removed the planted journal.
    EXPECT_FALSE(QFile::exists(sc.live.mainFile + "-journal"));
    EXPECT_EQ(listRecords(sc.store), sc.backupRecords);
    EXPECT_EQ(sc.store.integrityCheck(), StoreStatus::Ok);
    EXPECT_TRUE(sc.store.storeClose());
    // After closing, the live main file matches the backup byte for byte, so no page from the
    // journal was written into it.
    EXPECT_EQ(readAll(sc.live.mainFile), readAll(sc.backup.mainFile));
}

TEST(StoreRepair, ReplacesAnUnreadablePairAndKeepsTheOldOneAside)
{
    struct RepairStart {
        const char* what;
        std::function<void(Scene&)> breakLive;
    };
    const RepairStart starts[] = {
        {"main file missing", [](Scene& s) { QFile::remove(s.live.mainFile); }},
        {"companion missing", [](Scene& s) { QFile::remove(s.live.companionFile); }},
        {"made under another access password",
            [](Scene& s) {
                QFile::remove(s.live.mainFile);
                QFile::remove(s.live.companionFile);
                fixtures::makeFixtureStore(s.live, "00000000000", defaultAccount(), {doc("keepme")});
            }},
    };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.what);
        Scene sc;
        // Closed first, so the files can be removed or replaced under it.
        ASSERT_TRUE(sc.store.storeClose());
        c.breakLive(sc);
        // Names and bytes of whatever the broken yzlib holds; the repair must move exactly these
        // aside.
        QStringList oldFiles = filesIn(sc.path("yzlib"));
        QByteArray oldBytes;
        for (const QString& f : oldFiles)
            oldBytes += readAll(sc.path("yzlib/" + f));
        // The broken pair must fail to open, since a repair is only meant for a pair that does not
        // open.
        ASSERT_NE(sc.store.storeOpenPair(sc.live, kAlias, kPassword), StoreStatus::Ok);

        // The repair is given a held lock; an unheld one is refused as Busy further down.
        StoreLock lock(StorePaths::lockFileForRunFolder(sc.dir.path()));
        ASSERT_EQ(lock.acquire(), StoreLock::Result::Acquired);
        const RestoreOutcome out = repairStoreFiles(lock, sc.store, kAlias, sc.live, sc.backup, kPassword);
        ASSERT_EQ(out.result, RestoreResult::Restored) << out.detail.toStdString();
        EXPECT_EQ(listRecords(sc.store), sc.backupRecords);
        ASSERT_FALSE(out.asideFolder.isEmpty());
        EXPECT_EQ(filesIn(out.asideFolder), oldFiles);
        QByteArray asideBytes;
        for (const QString& f : filesIn(out.asideFolder))
            asideBytes += readAll(QDir(out.asideFolder).filePath(f));
        EXPECT_EQ(asideBytes, oldBytes);
    }
}

TEST(StoreRepair, ABadChoiceOrABusyStoreChangesNothing)
{
    for (const auto& c : restoreFaults()) {
        SCOPED_TRACE(c.what);
        Scene sc;
        const StorePaths chosen = c.prepare(sc);
        ASSERT_TRUE(sc.store.storeClose());
        // Removing the companion makes the live pair fail to open, as a repair expects.
        QFile::remove(sc.live.companionFile); // the live pair does not open
        const QByteArray before = readAll(sc.live.mainFile);
        StoreLock lock(StorePaths::lockFileForRunFolder(sc.dir.path()));
        ASSERT_EQ(lock.acquire(), StoreLock::Result::Acquired);
        const RestoreOutcome out = repairStoreFiles(lock, sc.store, kAlias, sc.live, chosen, kPassword);
        EXPECT_EQ(out.result, RestoreResult::NotRestored);
        EXPECT_EQ(readAll(sc.live.mainFile), before);
        // yzlib keeps the main file and the lock file made by acquire; the companion is not
        // recreated and no other file is added.
        EXPECT_EQ(filesIn(sc.path("yzlib")), QStringList({"msdb32.dll", "msdb32.lock"}));
    }
    Scene sc;
    // Never acquired, so the repair must answer Busy and change nothing.
    StoreLock notHeld(StorePaths::lockFileForRunFolder(sc.dir.path()));
    const QByteArray before = sc.liveBytes();
    EXPECT_EQ(repairStoreFiles(notHeld, sc.store, kAlias, sc.live, sc.backup, kPassword).status, StoreStatus::Busy);
    EXPECT_EQ(sc.liveBytes(), before);
}

TEST(StoreLockTest, ASecondInstanceFindsTheStoreBusyUntilTheFirstIsGone)
{
    TempRun run;
    const QString lockPath = StorePaths::lockFileForRunFolder(run.dir.path());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child holds the lock in a separate process, so the parent sees it as another instance.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoreLock mine(lockPath);
        const char c = mine.acquire() == StoreLock::Result::Acquired ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        // Waits until killed, so the lock stays held; _exit is reached only if pause returns.
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried to acquire, so the Busy check cannot run too early.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    StoreLock second(lockPath);
    EXPECT_EQ(second.acquire(), StoreLock::Result::Busy);
    EXPECT_FALSE(second.isHeld());
    kill(child, SIGKILL);
    // Reaping makes sure the holder is gone before the lock is asked for again.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(second.acquire(), StoreLock::Result::Acquired); // a dead holder's lock is taken over
    close(ready[0]);
    close(ready[1]);
}

TEST(StoreStart, OpenTakesTheLockFirstAndABusyStoreIsLeftAlone)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
    const QString lockPath = StorePaths::lockFileForRunFolder(run.dir.path());
    PrivateStore first, second;
    StoreLock firstLock(lockPath), secondLock(lockPath);
    ASSERT_EQ(openInstalledStore(first, firstLock, run.live, kAlias, kPassword), StoreStatus::Ok);
    // The first open lands on record 1.
    EXPECT_EQ(first.currentRecordNumber(), 1);
    // The second instance finds the lock held and must not open the store at all.
    EXPECT_EQ(openInstalledStore(second, secondLock, run.live, kAlias, kPassword), StoreStatus::Busy);
    EXPECT_FALSE(second.isOpen());
    // A busy store is not the repair's business.
    EXPECT_EQ(repairStoreFiles(secondLock, second, kAlias, run.live, run.live, kPassword).status, StoreStatus::Busy);
    // The store is closed before the lock is released, so the second open starts after the first
    // instance has let go of the files.
    first.storeClose();
    firstLock.release();
    EXPECT_EQ(openInstalledStore(second, secondLock, run.live, kAlias, kPassword), StoreStatus::Ok);
}

} // namespace
