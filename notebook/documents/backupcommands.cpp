#include "backupcommands.h"

#include "commandnames.h"
#include "commands.h"
#include "globals.h"
#include "mainwindow.h"

#include "core/fileops.h"
#include "core/runfolder.h"
#include "core/settings.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "store/privatestore.h"
#include "store/storefiles.h"

#include <sodium.h>

namespace yz::notebook {

namespace {

const QString kAlias = QStringLiteral("data");

// The access password as bytes, wiped when it goes.
struct AccessKey {
    AccessKey() : bytes(settings().accessPassword().toUtf8()) { }
    ~AccessKey() { sodium_memzero(bytes.data(), std::size_t(bytes.size())); }
    AccessKey(const AccessKey&) = delete;
    AccessKey& operator=(const AccessKey&) = delete;
    QByteArray bytes;
};

// MainWindow's one common dialog; its properties stay as the last command left them, so each
// command writes only the ones it needs.
gui::CommonDialogUnit* sharedDialog()
{
    if (!gui::Runtime::active())
        return nullptr;
    gui::Window* w = gui::window(QString::fromUtf8(kMainWindow));
    return w ? w->unitAs<gui::CommonDialogUnit>(QStringLiteral("通用对话框1")) : nullptr;
}

// Shows the shared dialog prepared for a backup pair; the chosen main file (a name typed without
// an extension gets ".bak"), or "" when cancelled. It proposes the backup folder and no file: the
// file an export left in the dialog would be written over with the store, or offered as a backup.
QString chooseBackupFile(gui::CommonDialogUnit& dialog, gui::DialogKind kind, const QString& title)
{
    dialog.props.kind = kind;
    dialog.props.title = title;
    dialog.props.filter = QStringLiteral("备份文件|*.bak");
    dialog.props.filterIndex = 0;
    dialog.props.folder = runPath(QStringLiteral("\\databak"));
    dialog.props.fileName.clear();
    if (!dialog.show())
        return QString();
    return backupMainFileFor(dialog.fileName());
}

} // namespace

void backupStore()
{
    gui::CommonDialogUnit* dialog = sharedDialog();
    if (!dialog)
        return;
    const QString chosen = chooseBackupFile(*dialog, gui::DialogKind::Save, QStringLiteral("备份数据"));
    if (chosen.isEmpty())
        return;
    // Both files are written through synced temporary copies and only then renamed into place,
    // so a failure leaves no half pair; a target that is a file of the live store is refused,
    // since copying a file onto itself empties it.
    const BackupOutcome outcome =
        backupStoreFiles(StorePaths::forRunFolder(runFolder()), StorePaths::forBackup(chosen), store());
    if (outcome.ok())
        gui::messageBox(QStringLiteral("备份成功！"), gui::Buttons::Ok, gui::Icon::Information, QStringLiteral("备份"));
    else
        gui::messageBox(QStringLiteral("备份失败！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("备份"));
    dialog->props.fileName.clear();
}

void restoreStore()
{
    gui::CommonDialogUnit* dialog = sharedDialog();
    if (!dialog)
        return;
    const QString chosen = chooseBackupFile(*dialog, gui::DialogKind::Open, QStringLiteral("恢复数据"));
    if (chosen.isEmpty())
        return;
    const QString question = QStringLiteral("此操作将丢失备份点后的所有数据，是否确定恢复？(当前所选数据备分时间：")
        + fileTimeText(chosen) + QStringLiteral(")");
    if (gui::messageBox(question, gui::Buttons::YesNo, gui::Icon::Warning, QStringLiteral("确认恢复"))
        == gui::Answer::Yes) {
        bool restored = false;
        if (PrivateStore* s = store()) {
            // The chosen pair is checked whole (key, format, account record, both files from
            // the same store and moment) before the live store is touched; the swap keeps the
            // old pair until the new one has opened, and puts it back otherwise.
            AccessKey key;
            const RestoreOutcome outcome = restoreStoreFiles(
                *s, kAlias, StorePaths::forRunFolder(runFolder()), StorePaths::forBackup(chosen), key.bytes);
            restored = outcome.ok();
            if (s->storeSelect(kAlias))
                s->storeFirst();
        }
        if (restored)
            gui::messageBox(
                QStringLiteral("恢复成功,请重启软件！"), gui::Buttons::Ok, gui::Icon::None, QStringLiteral("恢复"));
        else
            gui::messageBox(QStringLiteral("恢复失败！"), gui::Buttons::Ok, gui::Icon::Stop, QStringLiteral("恢复"));
    }
    dialog->props.fileName.clear();
}

void registerBackupCommands()
{
    registerCommand(cmd::kBackupStore, backupStore);
    registerCommand(cmd::kRestoreStore, restoreStore);
}

} // namespace yz::notebook
