// File-level work on store pairs: making a new pair, checking a pair, and the GUI-free halves
// of backup, restore and start-up repair. Every function leaves the live pair whole: it is
// either untouched, replaced as a whole, or put back.
#pragma once

#include "store/privatestore.h"
#include "store/storelock.h"
#include "store/storetypes.h"

#include <QByteArray>
#include <QString>

namespace yz {

struct AccountSeed {
    QByteArray user;
    QByteArray password; // stored as given: pass the hashed form for an installed store
    QByteArray bz;
};

// Makes a new pair with the account record as record 1. Never overwrites: fails with
// InvalidArgument when either file exists, and leaves nothing behind on failure.
StoreStatus createStorePair(const StorePaths& paths, const QByteArray& accessPassword, const AccountSeed& account,
    const KdfCost& cost = KdfCost::interactive(), QString* detail = nullptr);

// Opens a pair read-only and checks it whole: format, key, both files from the same store
// and the same moment, record 1, SQLite's quick check on both files. Touches nothing.
StoreStatus validateStorePair(const StorePaths& paths, const QByteArray& accessPassword, QString* detail = nullptr);

// ---- backup -------------------------------------------------------------------------------

enum class BackupResult {
    Ok,
    TargetIsLiveStore, // the chosen name is (or would overwrite) a file of the live store
    StoreNotIdle, // a transaction is open: a byte copy now could be torn
    SourceMissing, // a live file is missing
    CopyFailed, // writing the copies failed; no file of the pair is left behind
};

struct BackupOutcome {
    BackupResult result;
    QString detail;
    bool ok() const { return result == BackupResult::Ok; }
};

// The main file of the backup pair the user named: a name typed without an extension gets
// ".bak", so the pair is NAME.bak with NAME.bak.edt and the dialogs that list "*.bak" show it.
// A name with an extension of its own is taken as typed; "" stays "".
QString backupMainFileFor(const QString& chosen);

// Copies the live pair to target (NAME.bak and NAME.bak.edt) through temporary files that are
// synced and then renamed, owner-only. The store may stay open; it must be idle.
BackupOutcome backupStoreFiles(const StorePaths& live, const StorePaths& target, const PrivateStore* openStore);

// ---- restore and repair -------------------------------------------------------------------

enum class RestoreResult {
    Restored, // the chosen pair is live and open
    NotRestored, // nothing was touched; status tells why (the chosen pair's fault or a copy)
    RolledBack, // the swap or reopen failed; the old pair is back (open for a restore)
    StoreLost, // not even the old pair reopened (its files stay in place)
};

struct RestoreOutcome {
    RestoreResult result = RestoreResult::NotRestored;
    StoreStatus status = StoreStatus::Ok; // the reason when not Restored
    QString detail;
    QString asideFolder; // repair only: where the unreadable old pair was moved
    bool ok() const { return result == RestoreResult::Restored; }
};

// Replaces the live pair, open in store under alias, by the chosen backup pair: the chosen
// files are copied beside the live ones and checked first; only then is the store closed,
// the live pair moved aside, stale journals removed and the copies renamed into place. The
// store is reopened; on any failure the old pair is put back and reopened.
RestoreOutcome restoreStoreFiles(PrivateStore& store, const QString& alias, const StorePaths& live,
    const StorePaths& chosen, const QByteArray& accessPassword);

// The repair at start (the live pair did not open). Requires the held lock: a store busy in
// another instance is never repaired. The old pair (with its journals) is moved into a
// time-stamped folder beside it instead of being overwritten, and moved back on failure. On
// success the new pair is open in store under alias.
RestoreOutcome repairStoreFiles(const StoreLock& lock, PrivateStore& store, const QString& alias,
    const StorePaths& live, const StorePaths& chosen, const QByteArray& accessPassword);

// The first steps of a start, before the pair is looked at: the lock (Busy when another live
// instance holds it: then nothing is touched), then what killed runs left is put right. A live
// pair that a restore did not finish swapping is made whole from the pair it moved aside (the
// pair from before the restore, unless the restored one was whole), stale staging copies go from
// the store's folder, and in backupFolder (the default one; may be empty) a backup's switch
// killed half-way is finished and its copies removed. Never a file a live process writes.
StoreLock::Result takeStoreAtStart(StoreLock& lock, const StorePaths& live, const QString& backupFolder);

// The open at the start of the notebook: takeStoreAtStart (Busy when another instance holds the
// lock; the store is then not touched and must not be repaired), then openHeldStore. Any other
// failure is what the repair is for.
StoreStatus openInstalledStore(PrivateStore& store, StoreLock& lock, const StorePaths& live, const QString& alias,
    const QByteArray& accessPassword, const QString& backupFolder = {});

// The same with the lock already held (Busy when it is not): the live pair under alias, its
// check at start (PrivateStore::openCheck), record 1 current. Once the pair has opened and been
// checked, what a killed restore or commit left beside it goes: the pair a restore moved aside
// (.prev) and SQLite's stale super-journals. May run on a worker thread while nothing else uses
// store.
StoreStatus openHeldStore(PrivateStore& store, const StoreLock& lock, const StorePaths& live, const QString& alias,
    const QByteArray& accessPassword);

// What tells a broken pair without the key, in a few milliseconds: both files there, SQLite files
// of this store's schema and marks, a known format, the two halves of one pair. Ok says nothing
// about the key or the records. Run it with the lock held: a crash's journal is rolled back.
StoreStatus precheckStorePair(const StorePaths& paths, QString* detail = nullptr);

// Whether two paths name the same file (same inode, or the same place for files not yet there).
bool sameFile(const QString& a, const QString& b);

} // namespace yz
