// The player's 文件 menu: copying, moving and deleting the real file behind the selected entry
// (renaming is RenameWindow's). None of them ever overwrites a file or leaves half of one: a
// copy is written under a temporary name and renamed, a move that must copy removes the source
// only once the copy is whole, and a target that exists in any form is refused. A play list
// may come from anywhere, so they act only on a regular file that an absolute entry names,
// never on the program's own files (yzlib, the backups in databak, the programs and modules),
// and 删除 and 移动 first name the whole path.
#include "playlist.h"

#include "commandnames.h"
#include "commands.h"
#include "player.h"

#include "core/fileops.h"
#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace yz::notebook {

namespace {

void tellNothingSelected()
{
    gui::messageBox(QStringLiteral("您没有选中文件！"), 64, QStringLiteral("错误信息"));
}

// The path with its links resolved as far as they exist, else with "." and ".." taken out.
QString resolvedPath(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

// The name itself in its folder with the folder's links resolved (a link in yzlib is yzlib's).
QString nameInResolvedFolder(const QString& path)
{
    const QFileInfo fi(path);
    const QString folder = resolvedPath(fi.absolutePath());
    return folder.endsWith(QLatin1Char('/')) ? folder + fi.fileName() : folder + QLatin1Char('/') + fi.fileName();
}

// "Yes" to a question that names the whole path of the file an entry's command acts on.
bool confirmWholePath(const QString& question, const QString& title, const QString& path)
{
    return gui::messageBox(question + QLatin1Char('\n') + path, 52, title) == gui::Answer::Yes;
}

// The target of a copy or move: the player's dialog (save kind, so a new name can be given)
// proposes the entry's base name in `folder`, filtered by its extension, which is appended to
// the chosen name unless the user typed it already. "" when cancelled.
QString chooseTarget(const QString& folder, const EntryPathParts& parts)
{
    gui::Window* w = playerWindow();
    auto* d = w ? w->unitAs<gui::CommonDialogUnit>(QString::fromUtf8(kPlayerDialog)) : nullptr;
    if (!d)
        return QString();
    const QString pattern = QLatin1Char('*') + parts.extension;
    d->props.kind = gui::DialogKind::Save;
    d->props.folder = folder;
    d->props.fileName = parts.baseName;
    d->props.filter = pattern + QLatin1Char('|') + pattern;
    d->props.suffix.clear();
    if (!d->show() || d->fileName().isEmpty())
        return QString();
    const QString chosen = d->fileName();
    if (!parts.extension.isEmpty() && chosen.endsWith(parts.extension, Qt::CaseInsensitive))
        return chosen;
    return chosen + parts.extension;
}

// The source must still be the file the command started on, and the target must not exist in
// any form (which also refuses a copy or move of a file onto itself) nor lie in yzlib.
bool mayCopyTo(const EntryRef& e, const QString& source, const QString& target)
{
    return entryFileToTouch(e.text) == source && !QFileInfo::exists(target) && !QFileInfo(target).isSymLink()
        && !isInProgramLibrary(target);
}

void removeMovedEntry(const EntryRef& e)
{
    const int at = findEntry(e);
    if (at >= 0)
        removePlayListEntry(at);
    selectPlayListEntry(gPlayingIndex - 1);
}

// A file the commands must leave alone fails at once, before any dialog.
void copyEntryFile()
{
    const EntryRef e = selectedEntry();
    if (e.index < 0)
        return tellNothingSelected();
    const QString source = entryFileToTouch(e.text);
    if (source.isEmpty()) {
        gui::messageBox(QStringLiteral("复制失败"));
        return;
    }
    const QString target =
        chooseTarget(runPath(QStringLiteral("\\多媒体文件")) + QLatin1Char('/'), entryPathParts(e.text));
    if (target.isEmpty())
        return;
    gui::messageBox(target);
    const bool ok = mayCopyTo(e, source, target) && copyFileOverwrite(source, target);
    gui::messageBox(ok ? QStringLiteral("复制成功") : QStringLiteral("复制失败"));
}

void moveEntryFile()
{
    const EntryRef e = selectedEntry();
    if (e.index < 0)
        return tellNothingSelected();
    const QString source = entryFileToTouch(e.text);
    if (source.isEmpty()) {
        gui::messageBox(QStringLiteral("移动失败"));
        return;
    }
    if (!confirmWholePath(QStringLiteral("确定要移动这个文件吗？"), QStringLiteral("移动文件"), source))
        return;
    const QString target = chooseTarget(QDir::homePath() + QLatin1Char('/'), entryPathParts(e.text));
    if (target.isEmpty())
        return;
    if (!mayCopyTo(e, source, target) || !moveFile(source, target)) {
        gui::messageBox(QStringLiteral("移动失败"));
        return;
    }
    gui::messageBox(QStringLiteral("移动成功"));
    removeMovedEntry(e);
}

// As before, a delete that cannot be done shows nothing.
void deleteEntryFile()
{
    const EntryRef e = selectedEntry();
    if (e.index < 0)
        return;
    const QString path = entryFileToTouch(e.text);
    if (path.isEmpty() || !confirmWholePath(QStringLiteral("确定要删除这个文件吗？"), QStringLiteral("删除文件"), path))
        return;
    if (entryFileToTouch(e.text) != path || !deleteFile(path))
        return;
    gui::messageBox(QStringLiteral("删除成功"), 64, QStringLiteral("删除文件"));
    removeMovedEntry(e);
}

void openRenameWindow()
{
    if (playerWindow())
        gui::loadWindow(QString::fromUtf8(kRenameWindow), true);
}

} // namespace

bool isInProgramLibrary(const QString& path)
{
    const QString places[] = {nameInResolvedFolder(path), resolvedPath(path)};
    // yzlib (the store, the settings, the calculator) and databak (backup pairs, under any name).
    for (const QString& fixed : {QStringLiteral("\\yzlib"), QStringLiteral("\\databak")}) {
        const QString folder = resolvedPath(runPath(fixed));
        for (const QString& p : places)
            if (p == folder || p.startsWith(folder + QLatin1Char('/')))
                return true;
    }
    // The run folder itself, and the running program's folder, hold the programs and the modules
    // they load.
    for (const QString& folder : {resolvedPath(runFolder()), resolvedPath(QCoreApplication::applicationDirPath())})
        for (const QString& p : places)
            if (QFileInfo(p).path() == folder)
                return true;
    return false;
}

QString entryFileToTouch(const QString& entry)
{
    if (!entry.startsWith(QLatin1Char('/')) || entry.contains(QChar(0)))
        return QString();
    struct stat st { };
    if (::stat(QFile::encodeName(entry).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    const QString path = nameInResolvedFolder(entry);
    return isInProgramLibrary(path) ? QString() : path;
}

EntryRef selectedEntry()
{
    if (!playListHasEntrySelected())
        return {};
    const int s = playListSelection();
    return {s, playListText(s)};
}

int findEntry(const EntryRef& e)
{
    if (e.index < 0)
        return -1;
    if (playListText(e.index) == e.text)
        return e.index;
    for (int i = 0, n = playListCount(); i < n; ++i)
        if (playListText(i) == e.text)
            return i;
    return -1;
}

void registerEntryFileCommands()
{
    registerCommand(cmd::kCopyEntryFile, copyEntryFile);
    registerCommand(cmd::kMoveEntryFile, moveEntryFile);
    registerCommand(cmd::kDeleteEntryFile, deleteEntryFile);
    registerCommand(cmd::kOpenRenameWindow, openRenameWindow);
}

} // namespace yz::notebook
