// The store's staging files: the temporary copies a backup, restore, repair or new pair is
// written to before it is renamed into place. A killed run leaves them behind, each a whole copy
// of the store, so their names are fixed here, where they are made and where the stale ones are
// removed.
//
// Whoever writes a staging file holds a lock on it (flock) from its creation until the operation
// is over, and makes it while holding its folder's lock shared; a clean-up holds the folder's
// lock alone. So a clean-up sees every staging file of a live writer locked, in this process or
// in any other (two notebooks may back up into one folder), and removes only what the dead left.
#pragma once

#include <QString>

#include <initializer_list>
#include <vector>

namespace yz::staging {

// A staging file is named prefix + "." + the six letters or digits mkostemp picks, and the files
// made beside one of them for the same operation add ".edt", ".old" or ".to" to that name.
inline constexpr const char* kIncoming = ".msdb32-incoming"; // restore and repair, beside the live pair
inline constexpr const char* kIncomingCompanion = ".msdb32-incoming-edt";
inline constexpr const char* kBackup = ".yzbak"; // backup, in the folder of the chosen target
// A new pair (the installer), never removed as stale: the installer runs before any store lock
// exists and removes its own.
inline constexpr const char* kNew = ".msdb32-new";
inline constexpr const char* kNewCompanion = ".msdb32-new-edt";

// What may follow a staging name, for the files an operation makes beside it: the companion
// staged with a main file, the old companion a backup keeps while it switches, and the name a
// backup switches to.
inline constexpr const char* kCompanionSuffix = ".edt";
inline constexpr const char* kOldSuffix = ".old";
inline constexpr const char* kTargetSuffix = ".to";

// The staging files one operation is writing, each locked from its creation until this object
// goes (after their rename or removal), whatever happens to the descriptors handed out.
class StagingFiles {
public:
    StagingFiles() = default;
    ~StagingFiles();
    StagingFiles(const StagingFiles&) = delete;
    StagingFiles& operator=(const StagingFiles&) = delete;

    // A new owner-only file prefix.XXXXXX in dir: its descriptor (the path in *path), or -1.
    int create(const QString& dir, const char* prefix, QString* path);
    // A new owner-only file named staged + suffix beside a file this object made: its
    // descriptor, or -1.
    int createBeside(const QString& staged, const char* suffix);

private:
    bool lockNew(int fd);
    std::vector<int> locks_;
};

// A folder's lock (flock on the folder itself), shared while a staging file is made, alone while
// stale ones are removed or a backup pair is switched. Waits up to waitMs.
class FolderLock {
public:
    FolderLock(const QString& dir, bool alone, int waitMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }
    // The folder's file system has no such locks: nobody can hold it, and nobody can tell a
    // live writer's file from a dead one's.
    bool unsupported() const { return unsupported_; }
    int dirFd() const { return fd_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool unsupported_ = false;
};

// Whether name is a staging name of one of the prefixes (with or without a suffix above).
bool isStagingName(const char* name, std::initializer_list<const char*> prefixes);

// Removes from dir the staging files of the given prefixes that no live writer holds: exact
// names, regular files (a symlink is neither followed nor removed) of this user. Returns how
// many were removed; nothing when the folder's lock cannot be had within a few seconds.
int removeStale(const QString& dir, std::initializer_list<const char*> prefixes);
// The same, with the folder's lock already held alone.
int removeStale(const FolderLock& held, std::initializer_list<const char*> prefixes);

// A backup pair's switch: the staged main file (a kBackup file) and its staged companion beside
// it (its name + ".edt") take the places of targetMain and targetMain + ".edt", the folder held
// alone meanwhile. The target's name is written beside the staged files first and the old
// companion kept until the new main file is in place, so that a switch killed half-way is
// finished by tidyBackupFolder: at no moment are the two names left holding halves of two pairs
// that nothing puts together again. False (the target pair as it was) on failure.
bool switchBackupPair(const QString& stagedMain, const QString& targetMain, QString* why);
// Finishes the switches in dir that their writers did not live to finish (forward when the new
// companion is in place, else back to the old pair), then removes what dead backups left.
// Returns how many staging files were removed.
int tidyBackupFolder(const QString& dir);

} // namespace yz::staging
