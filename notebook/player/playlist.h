#pragma once
// The media player's play-list commands (playlist.cpp), its play-list files (playlistfile.cpp;
// the format in playlistformat.h), the commands on the real files behind entries
// (playlistfiles.cpp) with RenameWindow (renamewindow.cpp), and the folder search of
// AutoAddWindow (autoaddwindow.cpp, playlistsearch.cpp). The list itself and the playback values are the player's (player.h).
#include "playlistformat.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace yz::gui {
class Window;
struct WindowSpec;
} // namespace yz::gui

namespace yz::notebook {

// ---------------------------------------------------------------- names
inline constexpr const char* kRenameWindow = "RenameWindow";
inline constexpr const char* kAutoAddWindow = "AutoAddWindow";

// ---------------------------------------------------------------- program-wide values
// 1 once 取消筛选 was pressed; the running filter reads it before each entry.
extern int gFilterCancelled;
// Entries the invalid-entry filter has removed since the program started (never reset: its
// message reports the running total).
extern int gRemovedInvalidCount;
// What RenameWindow works on: the entry text whose file gets the new name, and its parts.
extern QString gRenamePath;
extern QString gRenameExtension;
extern QString gRenameBaseName;
extern QString gRenameFolder;
// The folder chosen by the last folder search.
extern QString gAutoAddFolder;

// ---------------------------------------------------------------- path parts of an entry
// The parts are cut from the file name alone: a "." in a folder name ("My.Music", ".local")
// must not make the extension carry folders into a target path.
struct EntryPathParts {
    QString folder; // up to and including the last "/"; "" when there is none
    QString fileName; // after the last "/"
    QString baseName; // the file name up to its first "."
    QString extension; // "." and the rest of the file name after its first "."; "" without one
};
EntryPathParts entryPathParts(const QString& entry);

// An entry as a command found it when it started. Modal dialogs let the end-of-track timer run,
// which moves the selection and marks entries, so a command that finishes after one acts on
// the entry it started with: at its old place if it is still there, else where that text is
// now, else on none (-1).
struct EntryRef {
    int index = -1;
    QString text;
};
EntryRef selectedEntry(); // index -1 when no entry is selected
int findEntry(const EntryRef& e);

// The file behind an entry as the 文件 menu's commands may touch it: the entry's folder with its
// symbolic links and ".." resolved, and the entry's own name (the whole path that the questions
// before 删除 and 移动 name). "" when the commands must leave it alone: a relative entry (it
// would be read against the program's working folder), one that names no regular file (a
// device, a pipe, a folder, nothing), and the program's own files (see isInProgramLibrary),
// however the entry reaches them.
QString entryFileToTouch(const QString& entry);
// Whether a path is one of the program's own files: in the run folder's yzlib (the store, its
// companion, the settings, the calculator) or databak (backup pairs under any name), or right in
// the run folder or the running program's folder (the programs and the modules they load). The
// name itself with its folder's links resolved counts, and so does what it finally names.
bool isInProgramLibrary(const QString& path);

// A name the user typed for a file in a known folder: not empty, not "." or "..", no "/" and
// no NUL, so the result stays in that folder.
bool isPlainFileName(const QString& name);

// ---------------------------------------------------------------- play-list files
// (The format itself, parsePlayList and formatPlayList, is in playlistformat.h.)
// An entry of a play-list file in `folder`: a relative path is read against that folder (never
// the program's working folder); absolute paths, and those of another system ("D:\...",
// "\\server\..."), which name nothing here, stay as they are.
QString entryAgainstFolder(const QString& entry, const QString& folder);
// Reads at most kPlayListFileCap bytes of a regular file, its relative entries read against
// its folder; false when it cannot be opened or is no regular file. `cut` tells whether the
// caps left entries of the file behind.
bool readPlayListFile(const QString& path, QStringList* entries, bool* cut = nullptr);
// Writes the whole file or nothing (a temporary file renamed over it).
enum class SaveResult { Saved, CannotOpen, Failed };
SaveResult writePlayListFile(const QString& path, const QStringList& entries);

// ---------------------------------------------------------------- folder search
// One pre-order walk of the tree below `folder` for several file patterns at once, each "*" and
// a suffix ("*.mp3", matched without regard to case): the matching files of a folder in name
// order, then each sub-folder whole, in name order. Folders whose names begin with "." are
// skipped, symbolic links to folders are not followed, a folder met twice (a bind mount) is
// walked once, and a folder that cannot be read adds nothing. `found` gets the index of a pattern
// the file matches and its full path; `visiting` runs once per folder before its files are read
// (the caller lets events run there) and ends the walk by returning false. One walk costs what a
// walk for one pattern costs, so the caller sorts the hits by pattern instead of walking again.
struct FolderSearch {
    QStringList patterns;
    std::function<void(int pattern, const QString& path)> found;
    std::function<bool()> visiting;
};
void searchFolder(const QString& folder, const FolderSearch& search);

// The patterns in the order they are searched, with the check box that picks each.
struct MediaType {
    const char* box;
    const char* pattern;
};
inline constexpr MediaType kAutoAddTypes[] = {
    {"选择框1", "*.mp3"},
    {"选择框3", "*.wmv"},
    {"选择框2", "*.rm"},
    {"选择框4", "*.mpg"},
    {"选择框5", "*.wav"},
    {"选择框6", "*.mid"},
};

// ---------------------------------------------------------------- windows and commands
gui::WindowSpec renameWindowSpec();
gui::WindowSpec autoAddWindowSpec();
void registerRenameWindow();
void registerAutoAddWindow();
void registerPlayListFileCommands();
void registerEntryFileCommands();
// The play list's windows and commands: play-list files, the entries' files, folder search.
void registerPlayListWindows();

// Appends many entries at once (a loaded file, a folder's matches) without a repaint per entry.
void appendPlayListEntries(const QStringList& entries);

} // namespace yz::notebook
