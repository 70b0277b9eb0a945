#include "store/storelock.h"

#include "store/storestaging.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yz {

StoreLock::StoreLock(const QString& lockFilePath) : path_(lockFilePath)
{ }

StoreLock::~StoreLock()
{
    release();
}

StoreLock::Result StoreLock::acquire()
{
    if (fd_ >= 0)
        return Result::Acquired;
    const QByteArray name = QFile::encodeName(path_);
    // A holder that lets go removes the file; one opened just before that is a file nobody
    // finds any more, and holding it would keep nobody out: then the name is opened again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Result::Error;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            return e == EWOULDBLOCK ? Result::Busy : Result::Error;
        }
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return Result::Error;
        }
        if (::lstat(name.constData(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        const QByteArray who = QByteArray::number(::getpid()) + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, who.constData(), static_cast<size_t>(who.size()), 0);
        fd_ = fd;
        const QFileInfo lockFile(path_);
        // A restore, repair or backup killed before now left its copies here; nothing else can
        // be writing them any more.
        staging::removeStale(
            lockFile.absolutePath(), {staging::kIncoming, staging::kIncomingCompanion, staging::kBackup});
        return Result::Acquired;
    }
    return Result::Error;
}

void StoreLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while held: whoever opens the name afterwards makes a new file and finds it free.
    struct stat held, named;
    const QByteArray name = QFile::encodeName(path_);
    if (::fstat(fd_, &held) == 0 && ::lstat(name.constData(), &named) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino)
        ::unlink(name.constData());
    ::close(fd_);
    fd_ = -1;
}

} // namespace yz
