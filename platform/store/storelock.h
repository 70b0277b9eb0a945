// The lock file that keeps a second instance away from the store. Held from the open of the
// store to the end of the program.
#pragma once

#include <QLockFile>
#include <QString>

namespace yz {

class StoreLock {
public:
    enum class Result { Acquired, Busy, Error };

    explicit StoreLock(const QString& lockFilePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Never waits. Busy: another live process holds it (a lock left by a dead process is
    // taken over).
    Result acquire();
    bool isHeld() const;
    void release();
    QString path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
};

} // namespace yz
