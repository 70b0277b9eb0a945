// The lock that keeps a second instance away from the store. Held from the open of the store to
// the end of the program; while it is held, no other running copy can be writing the store's
// staging files, so taking it is when those a killed run left are removed.
//
// The kernel holds the lock (flock on the lock file) and drops it when the holder dies, however
// it dies: only a live holder keeps a start out. What the file says (the holder's process
// number) is for a person who looks; an empty, garbage or half-written file left by a kill or a
// power cut is simply taken over.
#pragma once

#include <QString>

namespace yz {

class StoreLock {
public:
    enum class Result { Acquired, Busy, Error };

    explicit StoreLock(const QString& lockFilePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Never waits. Busy: another live holder has it (in this process too). Taking it removes the
    // stale staging files in the lock file's folder.
    Result acquire();
    bool isHeld() const { return fd_ >= 0; }
    // Removes the lock file while still holding it, then lets go.
    void release();
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace yz
