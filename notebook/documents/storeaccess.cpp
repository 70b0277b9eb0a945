#include "storeaccess.h"

#include "globals.h"

#include "core/fileops.h"
#include "core/runfolder.h"
#include "core/settings.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "store/privatestore.h"
#include "store/storefiles.h"
#include "store/storelock.h"

#include <functional>
#include <memory>
#include <sodium.h>
#include <utility>

namespace yz::notebook {

namespace {
const QString kAlias = QStringLiteral("data");
// Another running copy holds the store.
bool gStoreBusy = false;

// The access password as bytes, wiped when it goes.
struct AccessKey {
    AccessKey() : bytes(settings().accessPassword().toUtf8()) { }
    ~AccessKey() { sodium_memzero(bytes.data(), std::size_t(bytes.size())); }
    QByteArray bytes;
};

enum class Opening { None, Running, Opened, Failed };
Opening gOpening = Opening::None;
// Written by the worker, read once it has been waited for.
StoreStatus gOpenStatus = StoreStatus::Ok;
QString gOpenedLabel;
// The open's work until it is first waited for.
std::function<void()> gPendingOpen;

// The lock and the files' check, taken on the store's worker while the login window is made;
// written by the worker, read once it has been waited for.
struct EarlyChecks {
    bool done = false;
    StoreLock::Result lock = StoreLock::Result::Error;
    StoreStatus files = StoreStatus::Ok;
};
EarlyChecks gEarly;

// Where the start finds what killed runs left: the store's folder and the default backup folder.
struct StartPlaces {
    StorePaths live;
    QString backupFolder;
    static StartPlaces ofRunFolder()
    {
        return {StorePaths::forRunFolder(runFolder()), runPath(QStringLiteral("\\databak"))};
    }
};

EarlyChecks takeChecks(StoreLock& lock, const StartPlaces& places)
{
    EarlyChecks c;
    c.lock = takeStoreAtStart(lock, places.live, places.backupFolder);
    if (c.lock == StoreLock::Result::Acquired)
        c.files = precheckStorePair(places.live);
    c.done = true;
    return c;
}
} // namespace

void beginStoreChecks()
{
    gEarly = {};
    StoreLock* lock = storeLock();
    if (!lock)
        return;
    startStoreWork([lock, places = StartPlaces::ofRunFolder()] { gEarly = takeChecks(*lock, places); });
}

bool beginOpeningPrivateStore()
{
    gStoreBusy = false;
    gOpening = Opening::Failed;
    gPendingOpen = nullptr;
    PrivateStore* s = store(); // waits for the early checks
    StoreLock* lock = storeLock();
    if (!s || !lock)
        return false;
    const StartPlaces places = StartPlaces::ofRunFolder();
    const StorePaths paths = places.live;
    EarlyChecks checks = std::exchange(gEarly, {});
    if (!checks.done)
        checks = takeChecks(*lock, places);
    switch (checks.lock) {
    case StoreLock::Result::Acquired: break;
    case StoreLock::Result::Busy: gStoreBusy = true; return false;
    case StoreLock::Result::Error: return false;
    }
    // A missing, foreign or mismatched file is told without the key, before any window shows.
    if (checks.files != StoreStatus::Ok)
        return false;
    gOpening = Opening::Running;
    auto key = std::make_shared<AccessKey>();
    // The lock is held already: the worker opens the pair and runs the check at start. It starts
    // when the open is first waited for, once the login window is on its way to the screen: the
    // key derivation's time and memory would otherwise come before the window shows.
    gPendingOpen = [s, lock, paths, key] {
        gOpenStatus = openHeldStore(*s, *lock, paths, kAlias, key->bytes);
        gOpenedLabel.clear();
        if (gOpenStatus != StoreStatus::Ok)
            return;
        // A label that does not open is damage like any other: the open fails.
        if (const std::optional<QByteArray> bz = s->storeTryReadField(Field::bz))
            gOpenedLabel = QString::fromUtf8(*bz);
        else
            gOpenStatus = StoreStatus::Corrupt;
    };
    return true;
}

bool finishOpeningPrivateStore()
{
    if (gOpening == Opening::Running) {
        if (gPendingOpen)
            startStoreWork(std::exchange(gPendingOpen, nullptr));
        waitForStoreWork(true);
        gOpening = gOpenStatus == StoreStatus::Ok ? Opening::Opened : Opening::Failed;
        if (gOpening == Opening::Opened)
            gVersionText = gOpenedLabel;
    }
    PrivateStore* s = store();
    return gOpening == Opening::Opened && s && s->isOpen();
}

void repairStoreAtStart(gui::Window& login)
{
    // A store held by another running copy is not broken: "repairing" it would throw away
    // that copy's data.
    if (gStoreBusy) {
        gui::messageBox(QStringLiteral("砚舟记事伴侣已经在运行！"), gui::Buttons::Ok, gui::Icon::Information);
        gui::exitProgram(0);
        return;
    }
    if (gui::messageBox(QStringLiteral("打开核心文件失败！请不要随意改动文件地址！是否尝试修复？？"),
            gui::Buttons::YesNo, gui::Icon::Information, QStringLiteral("严重错误"))
        != gui::Answer::Yes) {
        gui::exitProgram(0);
        return;
    }
    PrivateStore* s = store();
    if (s)
        s->storeClose();
    auto* dialog = login.unitAs<gui::CommonDialogUnit>(QStringLiteral("通用对话框1"));
    if (!dialog || !s) {
        gui::exitProgram(0);
        return;
    }
    dialog->props.kind = gui::DialogKind::Open;
    dialog->props.filter = QStringLiteral("备份文件|*.bak");
    dialog->props.folder = runPath(QStringLiteral("\\databak"));
    if (!dialog->show()) {
        gui::exitProgram(0);
        return;
    }
    // A name typed without an extension means the pair a backup wrote under it.
    const QString chosen = backupMainFileFor(dialog->fileName());
    const QString question = QStringLiteral("此操作将丢失备份点后的所有数据，是否确定恢复？(当前所选数据备份时间点：")
        + fileTimeText(chosen) + QStringLiteral(")");
    if (gui::messageBox(question, gui::Buttons::YesNo, gui::Icon::Warning, QStringLiteral("确认恢复"))
        == gui::Answer::Yes) {
        gui::messageBox(chosen, gui::Buttons::Ok, gui::Icon::None);
        // The chosen pair is checked whole before anything is replaced, and the old pair is
        // kept aside: "restored" is said only when the new pair really opens.
        AccessKey key;
        StoreLock* lock = storeLock();
        if (lock && !lock->isHeld())
            lock->acquire();
        const RestoreOutcome outcome = lock ? repairStoreFiles(*lock, *s, kAlias, StorePaths::forRunFolder(runFolder()),
                                           StorePaths::forBackup(chosen), key.bytes)
                                            : RestoreOutcome{};
        if (outcome.ok()) {
            s->storeFirst();
            gui::messageBox(
                QStringLiteral("恢复成功,请重启软件！"), gui::Buttons::Ok, gui::Icon::None, QStringLiteral("恢复"));
        } else {
            gui::messageBox(QStringLiteral("恢复失败！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("恢复"));
        }
    }
    dialog->props.fileName.clear();
    gui::exitProgram(0);
}

} // namespace yz::notebook
