#include "store/storelock.h"

namespace yz {

StoreLock::StoreLock(const QString& lockFilePath) : path_(lockFilePath), lock_(lockFilePath)
{
    // Only a dead owner makes the lock stale; a long-running instance keeps it however old.
    lock_.setStaleLockTime(0);
}

StoreLock::~StoreLock()
{
    release();
}

StoreLock::Result StoreLock::acquire()
{
    if (lock_.isLocked())
        return Result::Acquired;
    if (lock_.tryLock(0))
        return Result::Acquired;
    return lock_.error() == QLockFile::LockFailedError ? Result::Busy : Result::Error;
}

bool StoreLock::isHeld() const
{
    return lock_.isLocked();
}

void StoreLock::release()
{
    if (lock_.isLocked())
        lock_.unlock();
}

} // namespace yz
