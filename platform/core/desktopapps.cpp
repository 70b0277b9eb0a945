#include "core/desktopapps.h"

#include "core/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>

namespace yz {

namespace {

// Desktop entries and lists are a few kilobytes; anything far larger is no such file.
constexpr qint64 kMaxEntryBytes = 256 * 1024;

const QString kEntryGroup = QStringLiteral("Desktop Entry");

QStringList pathList(const char* variable, const QStringList& fallback)
{
    const QStringList set = qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return set.isEmpty() ? fallback : set;
}

QString homeFolder(const char* variable, const char* underHome)
{
    const QString set = qEnvironmentVariable(variable);
    return set.isEmpty() ? QDir::homePath() + QLatin1Char('/') + QLatin1String(underHome) : set;
}

QStringList listOf(const QString& value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The program a desktop entry starts: its first word, quotes removed.
QString programOf(const QString& exec)
{
    const QString line = exec.trimmed();
    if (line.startsWith(QLatin1Char('"'))) {
        const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? QString() : line.mid(1, end - 1);
    }
    return line.section(QLatin1Char(' '), 0, 0);
}

bool programFound(const QString& program)
{
    if (program.isEmpty())
        return false;
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A program that runs in a terminal needs one to show in: xdg-open and the desktops start it in
// $TERMINAL or x-terminal-emulator (a program started from a desktop has no terminal of its own).
bool terminalFound()
{
    const QString set = qEnvironmentVariable("TERMINAL").trimmed();
    return programFound(set.isEmpty() ? QStringLiteral("x-terminal-emulator") : programOf(set));
}

struct Entry {
    bool usable = false;
    QStringList mimeTypes;
};

Entry readEntry(const QString& path)
{
    const IniDocument d = IniDocument::load(path, kMaxEntryBytes);
    Entry e;
    if (!d.readable() || d.value(kEntryGroup, QStringLiteral("Hidden"), QString()) == QLatin1String("true"))
        return e;
    const QString type = d.value(kEntryGroup, QStringLiteral("Type"), QStringLiteral("Application"));
    const QString tryExec = d.value(kEntryGroup, QStringLiteral("TryExec"), QString());
    const QString program =
        tryExec.isEmpty() ? programOf(d.value(kEntryGroup, QStringLiteral("Exec"), QString())) : tryExec;
    const bool inTerminal = d.value(kEntryGroup, QStringLiteral("Terminal"), QString()) == QLatin1String("true");
    e.usable = type == QLatin1String("Application") && programFound(program) && (!inTerminal || terminalFound());
    e.mimeTypes = listOf(d.value(kEntryGroup, QStringLiteral("MimeType"), QString()));
    return e;
}

// Every desktop entry by its id (its path below the applications folder, "/" as "-"); an id in
// an earlier folder hides the same id in a later one, as the user's own entries hide the system's.
std::map<QString, Entry> installedEntries(const QStringList& applicationFolders)
{
    std::map<QString, Entry> entries;
    for (const QString& folder : applicationFolders) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!entries.count(id))
                entries.emplace(id, readEntry(path));
        }
    }
    return entries;
}

// The lists that name applications for types, the user's first.
QStringList associationLists(const DesktopFolders& folders)
{
    QStringList lists;
    auto add = [&](const QString& folder, bool withDefaults) {
        for (const QString& desktop : folders.desktops)
            lists << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
        if (withDefaults)
            lists << folder + QStringLiteral("/defaults.list");
    };
    for (const QString& folder : folders.config)
        add(folder, false);
    for (const QString& folder : folders.data)
        add(folder + QStringLiteral("/applications"), true);
    return lists;
}

} // namespace

DesktopFolders DesktopFolders::fromEnvironment()
{
    DesktopFolders f;
    f.config << homeFolder("XDG_CONFIG_HOME", ".config") << pathList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    f.data << homeFolder("XDG_DATA_HOME", ".local/share")
           << pathList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString& d : pathList("XDG_CURRENT_DESKTOP", {}))
        f.desktops << d.toLower();
    return f;
}

bool desktopNamesApplicationFor(const QString& mimeType, const DesktopFolders& folders)
{
    QStringList applicationFolders;
    for (const QString& folder : folders.data)
        applicationFolders << folder + QStringLiteral("/applications");
    const std::map<QString, Entry> entries = installedEntries(applicationFolders);
    auto usable = [&](const QString& id) {
        const auto it = entries.find(id);
        return it != entries.end() && it->second.usable;
    };
    for (const QString& list : associationLists(folders)) {
        if (!QFileInfo(list).isFile())
            continue;
        const IniDocument d = IniDocument::load(list, kMaxEntryBytes);
        for (const QString& group : {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")})
            for (const QString& id : listOf(d.value(group, mimeType, QString())))
                if (usable(id))
                    return true;
    }
    for (const auto& [id, entry] : entries)
        if (entry.usable && entry.mimeTypes.contains(mimeType))
            return true;
    return false;
}

} // namespace yz
