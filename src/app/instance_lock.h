#pragma once

#include <QString>
#include <sys/types.h>

namespace app {

// The lock on one data folder: a file that a running kovra holds an flock(2) on. The kernel
// drops the lock of a process that ends in any way, so a lock file left by a kovra that crashed
// or was killed is simply taken again; it is removed when the holder unlocks.
//
// Qt's QLockFile would sync the file to disk on every start, which makes every start wait for
// the disk's journal, for a file that no crash needs: after a crash or power loss nobody holds
// the lock any more. The file holds the holder's process id, name and host, one a line, as
// QLockFile writes them, so an older kovra that locks with QLockFile sees a running holder.
class InstanceLock
{
public:
    enum class Result {
        Locked,  // held by this process until unlock() or destruction
        Held,    // another running process holds it
        Failed,  // cannot be opened or written: see errorString()
    };

    explicit InstanceLock(QString path) : m_path(std::move(path)) {}
    ~InstanceLock(); // unlock()
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result tryLock();
    // Removes the file, then lets go of the lock.
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
};

} // namespace app
