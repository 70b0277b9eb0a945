// What a killed backup, restore or repair leaves behind (whole copies of the store under staging
// names) is removed by the next start and the next staging; nothing else is, and nothing a
// running copy is still writing.
#include "store_test_util.h"

#include "store/storestaging.h"

#include <QRegularExpression>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yz;
using namespace yz::testutil;

namespace {

const QRegularExpression kIncoming(QStringLiteral("^\\.msdb32-incoming(-edt)?\\.[A-Za-z0-9]{6}$"));
const QRegularExpression kBackupStaging(QStringLiteral("^\\.yzbak\\.[A-Za-z0-9]{6}$"));

QStringList entriesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList matching(const QString& dir, const QRegularExpression& re)
{
    return entriesIn(dir).filter(re);
}

// Those of names still in dir, as one line.
std::string stillThere(const QString& dir, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (QFileInfo(QDir(dir).filePath(n)).exists() || QFileInfo(QDir(dir).filePath(n)).isSymLink())
            out << n;
    return out.join(' ').toStdString();
}

bool anyEntryStartsWith(const QString& dir, const char* prefix)
{
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0) {
            found = true;
            break;
        }
    ::closedir(d);
    return found;
}

// Runs loop in a child process and kills it with SIGKILL the moment a file named prefix...
// shows in dir, that is while the child is staging a copy there.
void killWhileStaging(const QString& dir, const char* prefix, const std::function<void()>& loop)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        loop();
        _exit(3);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!anyEntryStartsWith(dir, prefix) && std::chrono::steady_clock::now() < deadline)
        ;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
}

// A store whose copies take long enough to be caught in the middle.
std::vector<fixtures::FixtureDocument> bulkyDocuments()
{
    std::vector<fixtures::FixtureDocument> docs;
    for (const char* name : {"a", "b", "c"})
        docs.push_back({name, QByteArray(1 << 20, *name), "2026-01-01 10:00:00", false});
    return docs;
}

// Things beside the leftovers that must stay: names close to the staging names but not ones
// the store makes, a matching name that is a symlink (to a file that must stay whole) or a
// folder, and (when the test can make one) a matching file of another user.
struct Neighbours {
    QStringList names;
    QString symlinkTarget;
    QByteArray targetBytes = "not a staging file";

    Neighbours(const QString& dir, const QString& outside, const QString& prefix)
    {
        const QStringList foreign = {prefix + ".abc12", prefix + ".abc1234", prefix + ".ab_123", prefix + "Xabc123",
            prefix.mid(1) + ".abc123", prefix + ".abc123.bak", prefix + ".abc123-journal", ".other.abc123"};
        for (const QString& n : foreign) {
            EXPECT_TRUE(writeAllBytes(QDir(dir).filePath(n), "foreign"));
            names << n;
        }
        symlinkTarget = QDir(outside).filePath(QStringLiteral("precious"));
        EXPECT_TRUE(writeAllBytes(symlinkTarget, targetBytes));
        const QString link = prefix + ".Sym123";
        EXPECT_EQ(::symlink(QFile::encodeName(symlinkTarget).constData(),
                      QFile::encodeName(QDir(dir).filePath(link)).constData()),
            0);
        names << link;
        const QString folder = prefix + ".Dir123";
        EXPECT_TRUE(QDir(dir).mkdir(folder));
        names << folder;
        if (::geteuid() == 0) {
            const QString owned = prefix + ".Own123";
            const QByteArray path = QFile::encodeName(QDir(dir).filePath(owned));
            EXPECT_TRUE(writeAllBytes(QDir(dir).filePath(owned), "another user's"));
            EXPECT_EQ(::chown(path.constData(), 65534, 65534), 0);
            names << owned;
        }
        names.sort();
    }
    // Every neighbour is still there, and the symlink's target is whole.
    void expectAllThere(const QString& dir) const
    {
        for (const QString& n : names) {
            struct stat st;
            EXPECT_EQ(::lstat(QFile::encodeName(QDir(dir).filePath(n)).constData(), &st), 0) << n.toStdString();
        }
        EXPECT_EQ(readAll(symlinkTarget), targetBytes);
    }
};

TEST(StoreLeftovers, AKilledRestoreLeavesCopiesThatTheNextStartRemoves)
{
    TempRun run;
    ASSERT_EQ(run.make(bulkyDocuments()), StoreStatus::Ok);
    QTemporaryDir outside;
    const StorePaths backup = StorePaths::forBackup(outside.filePath(QStringLiteral("one.bak")));
    ASSERT_TRUE(backupStoreFiles(run.live, backup, nullptr).ok());
    const QString yzlib = run.path(QStringLiteral("yzlib"));
    const QString lockPath = StorePaths::lockFileForRunFolder(run.dir.path());

    // The notebook as it runs: lock, open, restore; killed while the chosen pair is being staged.
    QStringList left;
    int attempt = 0;
    for (; attempt < 20 && left.isEmpty(); ++attempt) {
        killWhileStaging(yzlib, ".msdb32-incoming", [&] {
            StoreLock lock(lockPath);
            PrivateStore s;
            if (lock.acquire() != StoreLock::Result::Acquired
                || openHeldStore(s, lock, run.live, kAlias, kPassword) != StoreStatus::Ok)
                _exit(4);
            for (;;)
                restoreStoreFiles(s, kAlias, run.live, backup, kPassword);
        });
        left = matching(yzlib, kIncoming);
    }
    ASSERT_FALSE(left.isEmpty()) << "no kill landed while a copy was staged";
    std::printf("restore killed while staging after %d attempt(s)\n", attempt);
    const Neighbours keep(yzlib, outside.path(), QStringLiteral(".msdb32-incoming"));

    StoreLock lock(lockPath);
    ASSERT_EQ(lock.acquire(), StoreLock::Result::Acquired);
    EXPECT_EQ(stillThere(yzlib, left), "");
    keep.expectAllThere(yzlib);
}

TEST(StoreLeftovers, AStagingFileOfACopyThatStillRunsIsLeftAlone)
{
    TempRun run;
    ASSERT_EQ(run.make(), StoreStatus::Ok);
    const QString yzlib = run.path(QStringLiteral("yzlib"));
    const QString lockPath = StorePaths::lockFileForRunFolder(run.dir.path());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoreLock mine(lockPath);
        const char c = mine.acquire() == StoreLock::Result::Acquired ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    // What the running copy is staging right now.
    const QString staging = QDir(yzlib).filePath(QStringLiteral(".msdb32-incoming.Run123"));
    ASSERT_TRUE(writeAllBytes(staging, "being written"));
    StoreLock second(lockPath);
    EXPECT_EQ(second.acquire(), StoreLock::Result::Busy);
    EXPECT_TRUE(QFile::exists(staging));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(second.acquire(), StoreLock::Result::Acquired);
    EXPECT_FALSE(QFile::exists(staging));
    close(ready[0]);
    close(ready[1]);
}

TEST(StoreLeftovers, AKilledBackupLeavesCopiesThatTheNextBackupRemoves)
{
    TempRun run;
    ASSERT_EQ(run.make(bulkyDocuments()), StoreStatus::Ok);
    QTemporaryDir outside;
    const QString databak = run.path(QStringLiteral("databak"));
    ASSERT_TRUE(QDir().mkpath(databak));
    const StorePaths target = StorePaths::forBackup(QDir(databak).filePath(QStringLiteral("one.bak")));
    const QString lockPath = StorePaths::lockFileForRunFolder(run.dir.path());

    QStringList left;
    int attempt = 0;
    for (; attempt < 20 && left.isEmpty(); ++attempt) {
        killWhileStaging(databak, ".yzbak", [&] {
            StoreLock lock(lockPath);
            PrivateStore s;
            if (lock.acquire() != StoreLock::Result::Acquired
                || openHeldStore(s, lock, run.live, kAlias, kPassword) != StoreStatus::Ok)
                _exit(4);
            for (;;)
                backupStoreFiles(run.live, target, &s);
        });
        left = matching(databak, kBackupStaging);
    }
    ASSERT_FALSE(left.isEmpty()) << "no kill landed while a copy was staged";
    std::printf("backup killed while staging after %d attempt(s)\n", attempt);
    const Neighbours keep(databak, outside.path(), QStringLiteral(".yzbak"));
    const StorePaths two = StorePaths::forBackup(QDir(databak).filePath(QStringLiteral("two.bak")));

    // No live writer holds them, which is all that counts: another notebook's backup into the
    // same folder (which holds another store's lock) removes them as well.
    const BackupOutcome out = backupStoreFiles(run.live, two, nullptr);
    ASSERT_TRUE(out.ok()) << out.detail.toStdString();
    EXPECT_EQ(stillThere(databak, left), "");
    keep.expectAllThere(databak);
    EXPECT_EQ(validateStorePair(two, kPassword), StoreStatus::Ok);
}

struct StagingStep {
    const char* what;
    const char* folder; // where the step stages, under the run folder
    std::vector<const char*> prefixes; // of the staging files it makes there
    std::function<bool(TempRun&, StoreLock&, PrivateStore&, const StorePaths& backup)> run;
};

// Each step that stages a copy first removes what a killed one left in the folder it stages
// into, but never a staging file another operation of this process is still writing.
TEST(StoreLeftovers, EveryStagingStepClearsItsFolderButNotWhatThisProcessIsWriting)
{
    const StagingStep steps[] = {
        {"backup", "databak", {staging::kBackup},
            [](TempRun& r, StoreLock&, PrivateStore& s, const StorePaths&) {
                return backupStoreFiles(r.live, StorePaths::forBackup(r.path("databak/two.bak")), &s).ok();
            }},
        {"restore", "yzlib", {staging::kIncoming, staging::kIncomingCompanion},
            [](TempRun& r, StoreLock&, PrivateStore& s, const StorePaths& backup) {
                return restoreStoreFiles(s, kAlias, r.live, backup, kPassword).ok();
            }},
        {"repair", "yzlib", {staging::kIncoming, staging::kIncomingCompanion},
            [](TempRun& r, StoreLock& lock, PrivateStore& s, const StorePaths& backup) {
                s.storeClose();
                QFile::remove(r.live.companionFile);
                return repairStoreFiles(lock, s, kAlias, r.live, backup, kPassword).ok();
            }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        TempRun run;
        ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
        ASSERT_TRUE(QDir().mkpath(run.path("databak")));
        const StorePaths backup = StorePaths::forBackup(run.path("databak/one.bak"));
        ASSERT_TRUE(backupStoreFiles(run.live, backup, nullptr).ok());
        StoreLock lock(StorePaths::lockFileForRunFolder(run.dir.path()));
        ASSERT_EQ(lock.acquire(), StoreLock::Result::Acquired);
        PrivateStore s;
        ASSERT_EQ(openHeldStore(s, lock, run.live, kAlias, kPassword), StoreStatus::Ok);

        const QString folder = run.path(step.folder);
        QStringList stale;
        staging::StagingFiles writing;
        QStringList inProgress;
        for (const char* prefix : step.prefixes) {
            const QString name = QString::fromLatin1(prefix) + QStringLiteral(".Old00") + QString::number(stale.size());
            ASSERT_TRUE(writeAllBytes(QDir(folder).filePath(name), readAll(run.live.mainFile)));
            stale << name;
            QString path;
            const int fd = writing.create(folder, prefix, &path);
            ASSERT_GE(fd, 0);
            ::close(fd);
            inProgress << QFileInfo(path).fileName();
        }
        EXPECT_TRUE(step.run(run, lock, s, backup));
        EXPECT_EQ(stillThere(folder, stale), "");
        EXPECT_EQ(stillThere(folder, inProgress), inProgress.join(' ').toStdString());
    }
}

} // namespace

namespace {

// Two notebooks (two run folders: two stores, two locks) back up into one folder at the same
// time, each to names of its own and both to one shared name: no backup fails, neither removes
// the other's copies, and every pair there is whole.
TEST(StoreLeftovers, TwoNotebooksBackingUpIntoOneFolderLeaveEachOtherAlone)
{
    QTemporaryDir shared;
    TempRun runs[2];
    for (TempRun& r : runs)
        ASSERT_EQ(r.make(bulkyDocuments()), StoreStatus::Ok);
    constexpr int kBackups = 40;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] != 0)
            continue;
        StoreLock lock(StorePaths::lockFileForRunFolder(runs[w].dir.path()));
        PrivateStore s;
        if (lock.acquire() != StoreLock::Result::Acquired
            || openHeldStore(s, lock, runs[w].live, kAlias, kPassword) != StoreStatus::Ok)
            _exit(100);
        int failed = 0;
        for (int i = 0; i < kBackups; ++i) {
            const QString name = i % 3 == 0 ? QStringLiteral("both.bak") : QStringLiteral("w%1-%2.bak").arg(w).arg(i);
            if (!backupStoreFiles(runs[w].live, StorePaths::forBackup(shared.filePath(name)), &s).ok())
                ++failed;
        }
        _exit(failed);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "backups that failed";
    }
    const QStringList names = entriesIn(shared.path());
    EXPECT_EQ(names.filter(kBackupStaging).join(' ').toStdString(), "");
    int pairs = 0;
    for (const QString& n : names.filter(QRegularExpression(QStringLiteral("\\.bak$")))) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(validateStorePair(StorePaths::forBackup(shared.filePath(n)), kPassword), StoreStatus::Ok);
        ++pairs;
    }
    EXPECT_EQ(pairs, 1 + 2 * (kBackups - (kBackups + 2) / 3));
    EXPECT_EQ(names.size(), 2 * pairs);
}

} // namespace
