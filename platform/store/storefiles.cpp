#include "store/storefiles.h"

#include "store/passwordform.h"
#include "store/storedatabase.h"
#include "store/storestaging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace yz {

QString backupMainFileFor(const QString& chosen)
{
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QLatin1String(".bak");
}

using namespace storeformat;

namespace {

QByteArray enc(const QString& p)
{
    return QFile::encodeName(p);
}

QString dirOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool fsyncDir(const QString& dir)
{
    const int fd = ::open(enc(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

using staging::StagingFiles;

// Copies src into out (a new staging file) and syncs it; closes out. False with *why.
bool copyInto(int out, const QString& src, QString* why)
{
    const int in = ::open(enc(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *why = QStringLiteral("cannot read %1: %2").arg(src, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(out);
        return false;
    }
    std::vector<char> buf(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            ok = false;
            break;
        }
        if (r == 0)
            break;
        if (!writeAll(out, buf.data(), static_cast<size_t>(r))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok)
        *why = QStringLiteral("copy of %1 failed: %2").arg(src, QString::fromLocal8Bit(std::strerror(errno)));
    return ok;
}

// Copies src to a new synced staging file in dir. Empty on failure (nothing left behind).
QString stageCopy(StagingFiles& files, const QString& src, const QString& dir, const char* prefix, QString* why)
{
    QString tmp;
    const int out = files.create(dir, prefix, &tmp);
    if (out < 0) {
        *why = QStringLiteral("cannot create a file in %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!copyInto(out, src, why)) {
        ::unlink(enc(tmp).constData());
        return {};
    }
    return tmp;
}

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(enc(from).constData(), enc(to).constData()) == 0;
}

void removeFile(const QString& path)
{
    if (!path.isEmpty())
        ::unlink(enc(path).constData());
}

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0;
}

// The side files SQLite may keep next to a database file.
QStringList sideFiles(const QString& dbFile)
{
    QStringList out;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (exists(dbFile + QLatin1String(suffix)))
            out << dbFile + QLatin1String(suffix);
    const QFileInfo fi(dbFile);
    const QStringList supers =
        QDir(fi.absolutePath()).entryList({fi.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString& s : supers)
        out << QDir(fi.absolutePath()).filePath(s);
    return out;
}

QStringList liveNames(const StorePaths& live)
{
    return {live.mainFile, live.companionFile, live.mainFile + QStringLiteral("-journal"),
        live.companionFile + QStringLiteral("-journal"), live.mainFile + QStringLiteral("-wal"),
        live.companionFile + QStringLiteral("-wal")};
}

bool touchesLive(const StorePaths& live, const StorePaths& other)
{
    for (const QString& l : liveNames(live))
        if (sameFile(l, other.mainFile) || sameFile(l, other.companionFile))
            return true;
    return false;
}

void removePair(const StorePaths& p)
{
    removeFile(p.mainFile);
    removeFile(p.companionFile);
}

struct Staged {
    StoreStatus status = StoreStatus::Ok;
    QString detail;
    StorePaths paths;
};

// Copies the chosen pair beside the live one and checks the copies: what is checked is
// exactly what will be put in place.
Staged stageAndValidate(
    StagingFiles& files, const StorePaths& chosen, const StorePaths& live, const QByteArray& password)
{
    Staged s;
    // A backup of this name killed while it switched is finished first: the pair read is the
    // old one or the new one, never halves of both.
    staging::tidyBackupFolder(dirOf(chosen.mainFile));
    if (!QFileInfo(chosen.mainFile).isFile()) {
        s.status = StoreStatus::Missing;
        return s;
    }
    if (!QFileInfo(chosen.companionFile).isFile()) {
        s.status = StoreStatus::CompanionMissing;
        return s;
    }
    const QString dir = dirOf(live.mainFile);
    staging::removeStale(dir, {staging::kIncoming, staging::kIncomingCompanion});
    s.paths.mainFile = stageCopy(files, chosen.mainFile, dir, staging::kIncoming, &s.detail);
    if (!s.paths.mainFile.isEmpty())
        s.paths.companionFile = stageCopy(files, chosen.companionFile, dir, staging::kIncomingCompanion, &s.detail);
    if (s.paths.mainFile.isEmpty() || s.paths.companionFile.isEmpty()) {
        removeFile(s.paths.mainFile);
        s.paths = {};
        s.status = StoreStatus::IoError;
        return s;
    }
    s.status = validateStorePair(s.paths, password, &s.detail);
    if (s.status != StoreStatus::Ok) {
        removePair(s.paths);
        s.paths = {};
    }
    return s;
}

void removeSideFiles(const StorePaths& p)
{
    for (const QString& f : sideFiles(p.mainFile) + sideFiles(p.companionFile))
        removeFile(f);
}

// Why a restore or repair did not start.
struct Refusal {
    StoreStatus status;
    QString detail;
};

RestoreOutcome& refused(RestoreOutcome& out, const Refusal& why)
{
    out.result = RestoreResult::NotRestored;
    out.status = why.status;
    out.detail = why.detail;
    return out;
}

// The first half of a restore and of a repair: the chosen pair is staged beside the live one
// and checked, then the store is closed. The staged copies on success; otherwise out says why
// (notNow first, when the caller has a reason of its own) and the live pair is untouched.
std::optional<StorePaths> stageReplacement(StagingFiles& files, PrivateStore& store, const QString& alias,
    const StorePaths& live, const StorePaths& chosen, const QByteArray& password, const std::optional<Refusal>& notNow,
    const QString& closeFailure, RestoreOutcome& out)
{
    if (touchesLive(live, chosen)) {
        refused(out, {StoreStatus::InvalidArgument, QStringLiteral("the chosen file is a file of the live store")});
        return std::nullopt;
    }
    if (notNow) {
        refused(out, *notNow);
        return std::nullopt;
    }
    const Staged staged = stageAndValidate(files, chosen, live, password);
    if (staged.status != StoreStatus::Ok) {
        refused(out, {staged.status, staged.detail});
        return std::nullopt;
    }
    if (!store.storeClose(alias)) {
        removePair(staged.paths);
        refused(out, {StoreStatus::IoError, closeFailure});
        return std::nullopt;
    }
    return staged.paths;
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    const bool ea = ::stat(enc(a).constData(), &sa) == 0;
    const bool eb = ::stat(enc(b).constData(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb)
        return false;
    // Neither exists yet: compare where they would be.
    auto place = [](const QString& p) {
        const QFileInfo fi(p);
        const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
    };
    return place(a) == place(b);
}

// ---- making and checking pairs ------------------------------------------------------------

StoreStatus createStorePair(const StorePaths& paths, const QByteArray& accessPassword, const AccountSeed& account,
    const KdfCost& cost, QString* detail)
{
    auto why = [&](StoreStatus st, const QString& text) {
        if (detail)
            *detail = text;
        return st;
    };
    if (!ensureSodium())
        return why(StoreStatus::IoError, QStringLiteral("libsodium unavailable"));
    if (exists(paths.mainFile) || exists(paths.companionFile))
        return why(StoreStatus::InvalidArgument, QStringLiteral("a store file already exists"));

    QString tmpMain, tmpComp;
    StagingFiles files;
    int fd = files.create(dirOf(paths.mainFile), staging::kNew, &tmpMain);
    if (fd < 0)
        return why(StoreStatus::IoError, QStringLiteral("cannot create files in %1").arg(dirOf(paths.mainFile)));
    ::close(fd);
    fd = files.create(dirOf(paths.companionFile), staging::kNewCompanion, &tmpComp);
    if (fd < 0) {
        removeFile(tmpMain);
        return why(StoreStatus::IoError, QStringLiteral("cannot create files in %1").arg(dirOf(paths.companionFile)));
    }
    ::close(fd);
    auto cleanup = [&] {
        removeFile(tmpMain);
        removeFile(tmpComp);
        removeFile(tmpMain + QStringLiteral("-journal"));
        removeFile(tmpComp + QStringLiteral("-journal"));
    };

    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(sqliteUri(tmpMain, "rw").constData(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK;
    auto exec = [&](const char* sql) { return ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    if (ok) {
        sqlite3_stmt* s = nullptr;
        const QByteArray uri = sqliteUri(tmpComp, "rw");
        ok = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS edt", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_bind_text(s, 1, uri.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    ok = exec("PRAGMA main.journal_mode=DELETE") && exec("PRAGMA edt.journal_mode=DELETE")
        && exec("PRAGMA main.synchronous=FULL") && exec("PRAGMA edt.synchronous=FULL") && exec("BEGIN");

    StoreKeys keys;
    QByteArray salt(crypto_pwhash_SALTBYTES, Qt::Uninitialized), pair(kPairBytes, Qt::Uninitialized),
        uid(kUidBytes, Qt::Uninitialized);
    randombytes_buf(salt.data(), static_cast<size_t>(salt.size()));
    randombytes_buf(pair.data(), static_cast<size_t>(pair.size()));
    randombytes_buf(uid.data(), static_cast<size_t>(uid.size()));
    if (ok && !keys.derive(accessPassword, salt, cost)) {
        ok = false;
        if (detail)
            *detail = QStringLiteral("key derivation failed");
    }
    ok = ok && writeNewStore(db, keys, salt, cost, pair, uid, account);
    ok = exec("COMMIT");
    if (!ok && detail && detail->isEmpty() && db)
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
    if (db && sqlite3_close(db) != SQLITE_OK)
        ok = false;
    if (!ok) {
        cleanup();
        return why(StoreStatus::IoError, detail ? *detail : QString());
    }
    // link() refuses an existing target, so a file that appeared meanwhile is never replaced.
    if (::link(enc(tmpMain).constData(), enc(paths.mainFile).constData()) != 0) {
        cleanup();
        return why(errno == EEXIST ? StoreStatus::InvalidArgument : StoreStatus::IoError,
            QStringLiteral("cannot place %1").arg(paths.mainFile));
    }
    if (::link(enc(tmpComp).constData(), enc(paths.companionFile).constData()) != 0) {
        const int e = errno;
        removeFile(paths.mainFile);
        cleanup();
        return why(e == EEXIST ? StoreStatus::InvalidArgument : StoreStatus::IoError,
            QStringLiteral("cannot place %1").arg(paths.companionFile));
    }
    cleanup();
    fsyncDir(dirOf(paths.mainFile));
    if (dirOf(paths.companionFile) != dirOf(paths.mainFile))
        fsyncDir(dirOf(paths.companionFile));
    return StoreStatus::Ok;
}

StoreStatus validateStorePair(const StorePaths& paths, const QByteArray& accessPassword, QString* detail)
{
    StoreDatabase db(nullptr);
    StoreStatus st = db.open(paths, accessPassword, StoreDatabase::Mode::ReadOnly);
    if (st != StoreStatus::Ok) {
        if (detail)
            *detail = db.lastError();
        return st;
    }
    // Every sealed value of the pair is opened: a pair that would lose a document later is
    // refused now, before it replaces anything.
    st = db.integrity(detail);
    db.close();
    return st;
}

// ---- backup -------------------------------------------------------------------------------

BackupOutcome backupStoreFiles(const StorePaths& live, const StorePaths& target, const PrivateStore* openStore)
{
    if (openStore && openStore->inTransaction())
        return {BackupResult::StoreNotIdle, QStringLiteral("a transaction is open")};
    if (touchesLive(live, target))
        return {BackupResult::TargetIsLiveStore, QStringLiteral("the target is a file of the live store")};
    if (!QFileInfo(live.mainFile).isFile() || !QFileInfo(live.companionFile).isFile())
        return {BackupResult::SourceMissing, QStringLiteral("a store file is missing")};
    const QString dir = dirOf(target.mainFile);
    if (target.companionFile != target.mainFile + QLatin1String(staging::kCompanionSuffix))
        return {BackupResult::CopyFailed, QStringLiteral("the companion must be named after the main file")};
    // What backups killed before left here (a switch half done, copies) is settled first: a
    // backup of the same name must find a whole pair to replace.
    staging::tidyBackupFolder(dir);
    QString why;
    StagingFiles files;
    const QString tmpMain = stageCopy(files, live.mainFile, dir, staging::kBackup, &why);
    if (tmpMain.isEmpty())
        return {BackupResult::CopyFailed, why};
    const QString tmpComp = tmpMain + QLatin1String(staging::kCompanionSuffix);
    const int out = files.createBeside(tmpMain, staging::kCompanionSuffix);
    const bool ok = out >= 0 && copyInto(out, live.companionFile, &why)
        && staging::switchBackupPair(tmpMain, target.mainFile, &why);
    if (!ok) {
        if (out < 0)
            why = QStringLiteral("cannot create a file in %1").arg(dir);
        removeFile(tmpMain);
        removeFile(tmpComp);
        return {BackupResult::CopyFailed, why};
    }
    return {BackupResult::Ok, {}};
}

// ---- restore ------------------------------------------------------------------------------

RestoreOutcome restoreStoreFiles(PrivateStore& store, const QString& alias, const StorePaths& live,
    const StorePaths& chosen, const QByteArray& accessPassword)
{
    RestoreOutcome out;
    std::optional<Refusal> busy;
    if (store.inTransaction())
        busy = Refusal{StoreStatus::InvalidArgument, QStringLiteral("a transaction is open")};
    StagingFiles files;
    const auto staged = stageReplacement(files, store, alias, live, chosen, accessPassword, busy,
        QStringLiteral("the live store could not be closed"), out);
    if (!staged)
        return out;
    auto dropStaged = [&] { removePair(*staged); };

    const StorePaths prev{live.mainFile + QStringLiteral(".prev"), live.companionFile + QStringLiteral(".prev")};
    removePair(prev);
    // With the old pair back in its place: reopened, or lost when even that fails.
    auto backToOld = [&](const QString& why) {
        out.result = store.storeOpenPair(live, alias, accessPassword) == StoreStatus::Ok ? RestoreResult::RolledBack
                                                                                         : RestoreResult::StoreLost;
        out.status = StoreStatus::IoError;
        out.detail = why;
        return out;
    };
    auto reopenOld = [&](const QString& why) {
        removePair(live);
        removeSideFiles(live);
        renameFile(prev.mainFile, live.mainFile);
        renameFile(prev.companionFile, live.companionFile);
        fsyncDir(dirOf(live.mainFile));
        return backToOld(why);
    };

    if (!renameFile(live.mainFile, prev.mainFile)) {
        dropStaged();
        return backToOld(QStringLiteral("cannot move the live store aside"));
    }
    if (!renameFile(live.companionFile, prev.companionFile)) {
        dropStaged();
        renameFile(prev.mainFile, live.mainFile);
        return backToOld(QStringLiteral("cannot move the live store aside"));
    }
    // The store was closed cleanly, so whatever journal is left is stale; applied to the
    // restored files it would roll old pages into them.
    removeSideFiles(live);
    if (!renameFile(staged->mainFile, live.mainFile) || !renameFile(staged->companionFile, live.companionFile)) {
        dropStaged();
        return reopenOld(QStringLiteral("cannot put the restored files in place"));
    }
    fsyncDir(dirOf(live.mainFile));
    const StoreStatus st = store.storeOpenPair(live, alias, accessPassword);
    if (st != StoreStatus::Ok) {
        store.storeClose(alias);
        return reopenOld(
            QStringLiteral("the restored store does not open: %1").arg(QString::fromLatin1(statusText(st))));
    }
    removePair(prev);
    out.result = RestoreResult::Restored;
    return out;
}

// ---- the start ----------------------------------------------------------------------------

namespace {

// A regular file of this user, not followed through a link: the only kind a start removes or
// moves on its own.
bool ownRegularFile(const QString& path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

StorePaths asidePair(const StorePaths& live)
{
    return {live.mainFile + QStringLiteral(".prev"), live.companionFile + QStringLiteral(".prev")};
}

// A restore swaps the pairs by renames (live to .prev, then the restored copies in): killed in
// between, it leaves each file of the old pair in one of its two places and the restored pair
// whole or not in place at all. The live pair is made whole again from the pair moved aside;
// a whole live pair stays (its .prev goes once it has opened and been checked).
void finishInterruptedSwap(const StorePaths& live)
{
    const StorePaths prev = asidePair(live);
    const bool main = exists(live.mainFile), companion = exists(live.companionFile);
    if (main && companion)
        return;
    const bool prevMain = ownRegularFile(prev.mainFile), prevCompanion = ownRegularFile(prev.companionFile);
    bool moved = false;
    if (prevMain && prevCompanion) {
        // What stands in a live place is the first half of the restored copy; its backup still
        // holds it.
        removeFile(live.mainFile);
        removeFile(live.companionFile);
        moved = renameFile(prev.mainFile, live.mainFile);
        moved = renameFile(prev.companionFile, live.companionFile) && moved;
    } else if (!main && companion && prevMain) {
        moved = renameFile(prev.mainFile, live.mainFile);
    } else if (main && !companion && prevCompanion) {
        moved = renameFile(prev.companionFile, live.companionFile);
    }
    if (moved)
        fsyncDir(dirOf(live.mainFile));
}

// Whether a journal SQLite would roll back is there (its header begun): then the super-journal
// it may name is not stale.
bool journalBegun(const QString& journal)
{
    const int fd = ::open(enc(journal).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    char first = 0;
    const bool begun = ::pread(fd, &first, 1, 0) == 1 && first != 0;
    ::close(fd);
    return begun;
}

// SQLite's super-journal of the live pair: the main file's name, "-mj" and 8 or 9 capital hex
// digits.
bool isSuperJournalOf(const QString& name, const QString& mainName)
{
    const QString prefix = mainName + QStringLiteral("-mj");
    if (!name.startsWith(prefix))
        return false;
    const QStringView digits = QStringView(name).mid(prefix.size());
    return (digits.size() == 8 || digits.size() == 9) && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    });
}

// What a killed restore or commit left beside the live pair once that pair has opened and been
// checked: the pair a restore moved aside, journals whose header was never written (which SQLite
// ignores and leaves until the next write), and super-journals. The open rolled back every hot
// journal, and SQLite removes a super-journal that a rolled-back journal names; one still there
// belongs to no transaction (the lock keeps every other writer away).
void removeLeftoversOfOpenPair(const StorePaths& live)
{
    const StorePaths prev = asidePair(live);
    for (const QString& f : {prev.mainFile, prev.companionFile})
        if (ownRegularFile(f))
            removeFile(f);
    bool begun = false;
    for (const QString& f : {live.mainFile, live.companionFile}) {
        const QString journal = f + QStringLiteral("-journal");
        if (journalBegun(journal))
            begun = true;
        else if (ownRegularFile(journal))
            removeFile(journal);
    }
    if (begun)
        return;
    const QFileInfo main(live.mainFile);
    const QDir dir(main.absolutePath());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isSuperJournalOf(name, main.fileName()) && ownRegularFile(dir.filePath(name)))
            removeFile(dir.filePath(name));
}

} // namespace

StoreLock::Result takeStoreAtStart(StoreLock& lock, const StorePaths& live, const QString& backupFolder)
{
    const StoreLock::Result r = lock.acquire();
    if (r != StoreLock::Result::Acquired)
        return r;
    finishInterruptedSwap(live);
    if (!backupFolder.isEmpty())
        staging::tidyBackupFolder(backupFolder);
    return r;
}

StoreStatus openInstalledStore(PrivateStore& store, StoreLock& lock, const StorePaths& live, const QString& alias,
    const QByteArray& accessPassword, const QString& backupFolder)
{
    switch (takeStoreAtStart(lock, live, backupFolder)) {
    case StoreLock::Result::Acquired: break;
    case StoreLock::Result::Busy: return StoreStatus::Busy;
    case StoreLock::Result::Error: return StoreStatus::IoError;
    }
    return openHeldStore(store, lock, live, alias, accessPassword);
}

StoreStatus precheckStorePair(const StorePaths& paths, QString* detail)
{
    StoreDatabase db(nullptr);
    const StoreStatus st = db.open(paths, {}, StoreDatabase::Mode::HeaderOnly);
    if (st != StoreStatus::Ok && detail)
        *detail = db.lastError();
    return st;
}

StoreStatus openHeldStore(PrivateStore& store, const StoreLock& lock, const StorePaths& live, const QString& alias,
    const QByteArray& accessPassword)
{
    if (!lock.isHeld())
        return StoreStatus::Busy;
    StoreStatus st = store.storeOpenPair(live, alias, accessPassword);
    if (st != StoreStatus::Ok)
        return st;
    store.storeSelect(alias);
    st = store.openCheck();
    if (st != StoreStatus::Ok) {
        // Damage found at start goes to the repair like any other failed open; the lock stays
        // held for it.
        store.storeClose(alias);
        return st;
    }
    removeLeftoversOfOpenPair(live);
    store.storeFirst();
    return StoreStatus::Ok;
}

// ---- repair -------------------------------------------------------------------------------

RestoreOutcome repairStoreFiles(const StoreLock& lock, PrivateStore& store, const QString& alias,
    const StorePaths& live, const StorePaths& chosen, const QByteArray& accessPassword)
{
    RestoreOutcome out;
    if (!lock.isHeld())
        return refused(out, {StoreStatus::Busy, QStringLiteral("the store lock is not held")});
    StagingFiles files;
    const auto staged = stageReplacement(files, store, alias, live, chosen, accessPassword, std::nullopt,
        QStringLiteral("the store could not be closed"), out);
    if (!staged)
        return out;
    auto dropStaged = [&] { removePair(*staged); };

    // Everything of the old pair, journals included, moves together so that it can still be
    // opened (or examined) later exactly as it was.
    QStringList old;
    for (const QString& f : {live.mainFile, live.companionFile})
        if (exists(f))
            old << f;
    old += sideFiles(live.mainFile);
    old += sideFiles(live.companionFile);
    QString aside;
    QStringList moved;
    auto moveBack = [&] {
        for (const QString& f : moved)
            renameFile(QDir(aside).filePath(QFileInfo(f).fileName()), f);
        if (!aside.isEmpty())
            QDir().rmdir(aside);
        fsyncDir(dirOf(live.mainFile));
    };
    if (!old.isEmpty()) {
        const QString base = QDir(dirOf(live.mainFile))
                                 .filePath(QStringLiteral("msdb32-aside-")
                                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        aside = base;
        for (int n = 2; exists(aside); ++n)
            aside = base + QStringLiteral("-%1").arg(n);
        if (::mkdir(enc(aside).constData(), 0700) != 0) {
            dropStaged();
            return refused(out, {StoreStatus::IoError, QStringLiteral("cannot create %1").arg(aside)});
        }
        for (const QString& f : old) {
            if (!renameFile(f, QDir(aside).filePath(QFileInfo(f).fileName()))) {
                moveBack();
                dropStaged();
                return refused(out, {StoreStatus::IoError, QStringLiteral("cannot move %1 aside").arg(f)});
            }
            moved << f;
        }
    }
    // What was put in place goes; the old pair comes back from aside.
    auto putBack = [&](StoreStatus st, const QString& why) {
        removePair(live);
        moveBack();
        out.result = RestoreResult::RolledBack;
        out.status = st;
        out.detail = why;
        return out;
    };
    if (!renameFile(staged->mainFile, live.mainFile) || !renameFile(staged->companionFile, live.companionFile)) {
        dropStaged();
        return putBack(StoreStatus::IoError, QStringLiteral("cannot put the restored files in place"));
    }
    fsyncDir(dirOf(live.mainFile));
    const StoreStatus st = store.storeOpenPair(live, alias, accessPassword);
    if (st != StoreStatus::Ok) {
        store.storeClose(alias);
        removeSideFiles(live);
        return putBack(st, QStringLiteral("the restored store does not open"));
    }
    out.result = RestoreResult::Restored;
    out.asideFolder = aside;
    return out;
}

} // namespace yz
