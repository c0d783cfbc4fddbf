#include "instance_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

InstanceLock::~InstanceLock()
{
    unlock();
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Result::Locked;
    const QByteArray name = QFile::encodeName(m_path);
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_error = lastError();
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::Held;
            errno = error;
            m_error = lastError();
            return Result::Failed;
        }
        // The holder before may have removed the file between our open and our lock: then the
        // lock is on a file nobody else will open again. Lock the file that has the name.
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || ::lstat(name.constData(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n' +
                                 QCoreApplication::applicationName().toUtf8() + '\n' +
                                 QSysInfo::machineHostName().toUtf8() + '\n';
        // A new file is empty. (Truncating one that is would make the file system write it out
        // at close, as it guards a file rewritten in place.)
        if ((held.st_size > 0 && ::ftruncate(fd, 0) != 0) || !writeAll(fd, owner)) {
            m_error = lastError();
            // Still held, so no other start has it: a lock that cannot be written is not left.
            ::unlink(name.constData());
            ::close(fd);
            return Result::Failed;
        }
        m_fd = fd;
        m_error.clear();
        return Result::Locked;
    }
}

void InstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so a start that opens it now finds either this file locked or
    // no file at all.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace app
