#include "store/storestaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace yz::staging {

namespace {

// The characters mkostemp fills in, six of them.
bool isTempSuffix(const char* s)
{
    for (int i = 0; i < 6; ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// How long a writer waits for a folder that a clean-up or a switch has to itself: both are
// short, so only a folder held by something else entirely takes this long.
constexpr int kWriterWaitMs = 10000;

} // namespace

bool isStagingName(const char* name, std::initializer_list<const char*> prefixes)
{
    const size_t len = std::strlen(name);
    for (const char* prefix : prefixes) {
        const size_t n = std::strlen(prefix);
        if (len < n + 7 || std::strncmp(name, prefix, n) != 0 || name[n] != '.' || !isTempSuffix(name + n + 1))
            continue;
        const char* rest = name + n + 7;
        if (*rest == 0)
            return true;
        for (const char* suffix : {kCompanionSuffix, kOldSuffix, kTargetSuffix})
            if (std::strcmp(rest, suffix) == 0)
                return true;
    }
    return false;
}

// ---- folder lock ------------------------------------------------------------------------------

FolderLock::FolderLock(const QString& dir, bool alone, int waitMs)
{
    fd_ = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd_, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK) {
            // A file system without such locks (some network ones): nobody can hold it.
            unsupported_ = true;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// ---- making staging files ---------------------------------------------------------------------

StagingFiles::~StagingFiles()
{
    for (int fd : locks_)
        ::close(fd);
}

bool StagingFiles::lockNew(int fd)
{
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0)
        return false;
    // Where the file system has no such locks nobody else can test them either.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(lock);
        return false;
    }
    locks_.push_back(lock);
    return true;
}

int StagingFiles::create(const QString& dir, const char* prefix, QString* path)
{
    const FolderLock folder(dir, false, kWriterWaitMs);
    if (!folder.held() && !folder.unsupported())
        return -1;
    QByteArray tmpl = QFile::encodeName(QDir(dir).filePath(QString::fromLatin1(prefix))) + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    if (!lockNew(fd)) {
        ::unlink(tmpl.constData());
        ::close(fd);
        return -1;
    }
    *path = QFile::decodeName(tmpl);
    return fd;
}

int StagingFiles::createBeside(const QString& staged, const char* suffix)
{
    const FolderLock folder(QFileInfo(staged).absolutePath(), false, kWriterWaitMs);
    if (!folder.held() && !folder.unsupported())
        return -1;
    const QByteArray name = QFile::encodeName(staged) + suffix;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    if (!lockNew(fd)) {
        ::unlink(name.constData());
        ::close(fd);
        return -1;
    }
    return fd;
}

// ---- removing what the dead left ---------------------------------------------------------------

namespace {

// A staging file in the folder, opened without following a link and locked: a regular file of
// this user that no live writer holds. -1 otherwise.
int openDeadStaging(int dfd, const char* name)
{
    struct stat before, st;
    if (::fstatat(dfd, name, &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)
        || before.st_uid != ::geteuid())
        return -1;
    const int fd = ::openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || st.st_dev != before.st_dev || st.st_ino != before.st_ino
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool existsAt(int dfd, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(dfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<QByteArray> stagingNamesIn(int dfd, std::initializer_list<const char*> prefixes)
{
    std::vector<QByteArray> out;
    const int own = ::openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = own < 0 ? nullptr : ::fdopendir(own);
    if (!d) {
        if (own >= 0)
            ::close(own);
        return out;
    }
    while (const dirent* e = ::readdir(d))
        if (isStagingName(e->d_name, prefixes))
            out.emplace_back(e->d_name);
    ::closedir(d);
    return out;
}

} // namespace

int removeStale(const FolderLock& held, std::initializer_list<const char*> prefixes)
{
    if (!held.held())
        return 0;
    const int dfd = held.dirFd();
    int removed = 0;
    for (const QByteArray& name : stagingNamesIn(dfd, prefixes)) {
        const int fd = openDeadStaging(dfd, name.constData());
        if (fd < 0)
            continue;
        // Without AT_REMOVEDIR a name that became a folder meanwhile is refused.
        if (::unlinkat(dfd, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

int removeStale(const QString& dir, std::initializer_list<const char*> prefixes)
{
    const FolderLock folder(dir, true, 3000);
    return removeStale(folder, prefixes);
}

// ---- switching a backup pair ------------------------------------------------------------------

namespace {

bool renameAt(int dfd, const QByteArray& from, const QByteArray& to)
{
    return ::renameat(dfd, from.constData(), dfd, to.constData()) == 0;
}

// The name a switch was for, as its ".to" file holds it: a plain name in the same folder.
QByteArray targetOf(int dfd, const QByteArray& stagedMain)
{
    const QByteArray file = stagedMain + kTargetSuffix;
    const int fd = openDeadStaging(dfd, file.constData());
    if (fd < 0)
        return {};
    char buf[4097];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    ::close(fd);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf))
        return {};
    const QByteArray name(buf, n);
    if (name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return {};
    return name;
}

} // namespace

bool switchBackupPair(const QString& stagedMain, const QString& targetMain, QString* why)
{
    const QFileInfo staged(stagedMain);
    const QString dir = staged.absolutePath();
    if (QFileInfo(targetMain).absolutePath() != dir) {
        *why = QStringLiteral("the backup is not staged beside its target");
        return false;
    }
    // Alone in the folder: no clean-up looks, and two backups to one name switch one after the
    // other, never into each other.
    const FolderLock folder(dir, true, kWriterWaitMs);
    if (!folder.held() && !folder.unsupported()) {
        *why = QStringLiteral("the folder %1 is busy").arg(dir);
        return false;
    }
    const int dfd = folder.dirFd();
    const QByteArray m = QFile::encodeName(staged.fileName());
    const QByteArray target = QFile::encodeName(QFileInfo(targetMain).fileName());
    const QByteArray e = m + kCompanionSuffix, old = m + kOldSuffix, to = m + kTargetSuffix;
    const QByteArray targetCompanion = target + kCompanionSuffix;
    // The name goes first, so that a switch killed half-way can be finished by whoever finds it.
    {
        const int fd = ::openat(dfd, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool ok = fd >= 0 && ::write(fd, target.constData(), static_cast<size_t>(target.size())) == target.size()
            && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok || ::fsync(dfd) != 0) {
            ::unlinkat(dfd, to.constData(), 0);
            *why = QStringLiteral("cannot write in %1").arg(dir);
            return false;
        }
    }
    // The old companion is kept under a staging name until the new main file is in place. Only
    // a file (or a link) is replaced, as a rename over it would; a folder of that name stays.
    struct stat st;
    const bool hadOld = ::fstatat(dfd, targetCompanion.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    auto fail = [&](const QString& text) {
        *why = text;
        ::unlinkat(dfd, to.constData(), 0);
        return false;
    };
    if (hadOld && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return fail(QStringLiteral("%1 is no file").arg(QString::fromLocal8Bit(targetCompanion)));
    if (hadOld && !renameAt(dfd, targetCompanion, old))
        return fail(QStringLiteral("cannot replace %1").arg(QString::fromLocal8Bit(targetCompanion)));
    if (!renameAt(dfd, e, targetCompanion)) {
        if (hadOld)
            renameAt(dfd, old, targetCompanion);
        return fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(targetCompanion)));
    }
    if (!renameAt(dfd, m, target)) {
        if (hadOld)
            renameAt(dfd, old, targetCompanion);
        else
            ::unlinkat(dfd, targetCompanion.constData(), 0);
        return fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(target)));
    }
    ::fsync(dfd);
    if (hadOld)
        ::unlinkat(dfd, old.constData(), 0);
    ::unlinkat(dfd, to.constData(), 0);
    return true;
}

int tidyBackupFolder(const QString& dir)
{
    const FolderLock folder(dir, true, 3000);
    if (!folder.held())
        return 0;
    const int dfd = folder.dirFd();
    bool renamed = false;
    for (const QByteArray& m : stagingNamesIn(dfd, {kBackup})) {
        if (m.size() != static_cast<qsizetype>(std::strlen(kBackup) + 7))
            continue; // a file beside a staged main file
        const QByteArray target = targetOf(dfd, m);
        if (target.isEmpty())
            continue; // never got as far as the switch
        const int fd = openDeadStaging(dfd, m.constData());
        if (fd < 0)
            continue;
        const QByteArray targetCompanion = target + kCompanionSuffix;
        if (!existsAt(dfd, m + kCompanionSuffix) && existsAt(dfd, targetCompanion))
            renamed = renameAt(dfd, m, target) || renamed; // the new companion is in: the new main follows
        else if (existsAt(dfd, m + kOldSuffix) && !existsAt(dfd, targetCompanion))
            renamed = renameAt(dfd, m + kOldSuffix, targetCompanion) || renamed; // the old one goes back
        ::close(fd);
    }
    if (renamed)
        ::fsync(dfd);
    return removeStale(folder, {kBackup});
}

} // namespace yz::staging
