// Play-list files on disk and the load and save commands; the format is playlistformat.cpp's.
#include "playlist.h"

#include "commandnames.h"
#include "commands.h"
#include "player.h"

#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yz::notebook {

namespace {

const QString kPeyFilter = QStringLiteral("pey|*.pey");
const QString kPeySuffix = QStringLiteral(".pey");

gui::CommonDialogUnit* playerDialog()
{
    gui::Window* w = playerWindow();
    return w ? w->unitAs<gui::CommonDialogUnit>(QString::fromUtf8(kPlayerDialog)) : nullptr;
}

// The dialog of the player with the play-list folder and filter; the chosen path, or "".
QString choosePlayListFile(gui::DialogKind kind)
{
    gui::CommonDialogUnit* d = playerDialog();
    if (!d)
        return QString();
    d->props.kind = kind;
    d->props.filter = kPeyFilter;
    d->props.folder = runPath(QStringLiteral("\\pley"));
    d->props.suffix = kind == gui::DialogKind::Save ? QStringLiteral("pey") : QString();
    return d->show() ? d->fileName() : QString();
}

void loadPlayList()
{
    const QString path = choosePlayListFile(gui::DialogKind::Open);
    if (path.isEmpty())
        return;
    QStringList entries;
    bool cut = false;
    if (!readPlayListFile(path, &entries, &cut)) {
        gui::messageBox(QStringLiteral("打开文件失败！原文件已损坏"));
        return;
    }
    appendPlayListEntries(entries);
    if (cut)
        gui::messageBox(QStringLiteral("列表文件过大，只添加了前%1个文件").arg(entries.size()));
}

// An empty list is not written: emptying the user's file while telling him the save failed
// would lose his list for nothing.
void savePlayList()
{
    QString path = choosePlayListFile(gui::DialogKind::Save);
    if (path.isEmpty())
        return;
    if (!path.endsWith(kPeySuffix, Qt::CaseInsensitive))
        path += kPeySuffix;
    QStringList entries;
    for (int i = 0, n = playListCount(); i < n; ++i)
        entries << playListText(i);
    if (entries.isEmpty()) {
        gui::messageBox(QStringLiteral("保存失败"));
        return;
    }
    switch (writePlayListFile(path, entries)) {
    case SaveResult::Saved: gui::messageBox(QStringLiteral("保存成功")); break;
    case SaveResult::CannotOpen: gui::messageBox(QStringLiteral("保存文件失败！")); break;
    case SaveResult::Failed: gui::messageBox(QStringLiteral("保存失败")); break;
    }
}

} // namespace

bool readPlayListFile(const QString& path, QStringList* entries, bool* cut)
{
    // Only a regular file is a list. Opening a FIFO for reading waits for a writer (for good,
    // with none), and a device may never end: the open does not wait, and what it opened is
    // looked at before a byte is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QByteArray bytes = f.read(kPlayListFileCap);
    // Past the cap only whole lines count, so no entry is a truncated path.
    *entries = parsePlayList(bytes, !f.atEnd(), cut);
    const QString folder = QFileInfo(path).absolutePath();
    for (QString& e : *entries)
        e = entryAgainstFolder(e, folder);
    return true;
}

QString entryAgainstFolder(const QString& entry, const QString& folder)
{
    const bool windowsPath = entry.startsWith(QLatin1Char('\\'))
        || (entry.size() >= 2 && entry[1] == QLatin1Char(':') && entry[0].isLetter() && entry[0].unicode() < 0x80);
    if (entry.startsWith(QLatin1Char('/')) || windowsPath)
        return entry;
    return folder.endsWith(QLatin1Char('/')) ? folder + entry : folder + QLatin1Char('/') + entry;
}

SaveResult writePlayListFile(const QString& path, const QStringList& entries)
{
    QByteArray bytes;
    if (!formatPlayList(entries, &bytes))
        return SaveResult::Failed;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return SaveResult::CannotOpen;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return SaveResult::Failed;
    }
    return f.commit() ? SaveResult::Saved : SaveResult::Failed;
}

void registerPlayListFileCommands()
{
    registerCommand(cmd::kLoadPlayList, loadPlayList);
    registerCommand(cmd::kSavePlayList, savePlayList);
}

} // namespace yz::notebook
