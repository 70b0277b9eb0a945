// One store operation in a process of its own, for the kill tests: the start (the lock, the
// open and its check, as the notebook's start does it), then at most one save, backup or
// restore. The tests run it under strace to kill it with SIGKILL at a chosen system call.
//
//   yz_store_op start   RUNFOLDER
//   yz_store_op save    RUNFOLDER NAME
//   yz_store_op backup  RUNFOLDER TARGET.bak
//   yz_store_op restore RUNFOLDER CHOSEN.bak
//
// Exit codes: 0 done, 2 the start failed (the notebook would offer the repair), 3 the store is
// busy (the notebook would say it is running already), 4 the operation failed, 5 a usage error.
// What is done is written to standard output, one line each, as it happens.
#include "store_op.h"

#include "store/privatestore.h"
#include "store/storefiles.h"
#include "store/storelock.h"

#include <QDir>

#include <cstring>
#include <unistd.h>

using namespace yz;

namespace {

void say(const QByteArray& line)
{
    const QByteArray out = line + '\n';
    (void)!::write(STDOUT_FILENO, out.constData(), static_cast<size_t>(out.size()));
}

int run(int argc, char** argv)
{
    if (argc < 3)
        return 5;
    const QByteArray op = argv[1];
    const QString runFolder = QString::fromLocal8Bit(argv[2]);
    const QString arg = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (op != "start" && arg.isEmpty())
        return 5;
    const StorePaths live = StorePaths::forRunFolder(runFolder);

    StoreLock lock(StorePaths::lockFileForRunFolder(runFolder));
    PrivateStore store;
    const StoreStatus st = openInstalledStore(
        store, lock, live, storeop::kAlias, storeop::kPassword, QDir(runFolder).filePath(QStringLiteral("databak")));
    if (st != StoreStatus::Ok) {
        say("start failed: " + QByteArray(statusText(st)));
        return st == StoreStatus::Busy ? 3 : 2;
    }
    say("started");
    // Where the operation begins in a trace: the kill points are counted from here.
    ::access(storeop::kMarkerPath, F_OK);

    if (op == "start")
        return 0;
    if (op == "save") {
        const QByteArray name = arg.toUtf8();
        auto t = store.beginTransaction();
        if (!store.storeAddBlankRecord()
            || !store.storeWriteFields({{Field::fn, name}, {Field::word, storeop::documentImage(name)},
                {Field::time, QByteArray("2026-03-01 09:00:00")}})
            || !t.commit()) {
            say("save failed");
            return 4;
        }
        say("saved " + name);
        return 0;
    }
    if (op == "backup") {
        const BackupOutcome out = backupStoreFiles(live, StorePaths::forBackup(arg), &store);
        say(out.ok() ? QByteArray("backed up") : "backup failed: " + out.detail.toUtf8());
        return out.ok() ? 0 : 4;
    }
    if (op == "restore") {
        const RestoreOutcome out =
            restoreStoreFiles(store, storeop::kAlias, live, StorePaths::forBackup(arg), storeop::kPassword);
        say(out.ok() ? QByteArray("restored") : "restore failed: " + out.detail.toUtf8());
        return out.ok() ? 0 : 4;
    }
    return 5;
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv);
}
