// The write fault of the tests, below Qt and below the program: this file's write, fdatasync and
// close take the place of the C library's in any test program that uses WriteFault (a program's
// own definitions come before those of the libraries it loads), and pass every call on to them
// but those on the temporary of a save that is to fail.

#include "write_fault.h"

#include "core/temporary_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

struct Fault
{
    std::mutex mutex;
    std::function<bool(const QString &)> fails; // empty: no fault
    std::map<int, bool> decided;                // open temporaries: whether their save fails
    std::map<int, bool> written;                // of those failing: whether half was written
};
std::atomic<bool> g_armed{false};

Fault &fault()
{
    static Fault f;
    return f;
}

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The file a temporary open on fd stands in for, or an empty string when fd is no temporary.
QString targetOf(int fd)
{
    const QString link = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const QString path = QFile::symLinkTarget(link);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString name = info.fileName(); // the stem below is a view of it
    const auto stem = core::temporaryOf(name);
    if (!stem)
        return {};
    return info.absolutePath() + u'/' + stem->toString();
}

// Whether the call on fd is to fail: asked once for each temporary, at its first write or sync.
// Nothing here writes while the lock is held, so a message written meanwhile cannot wait for it.
bool failing(int fd)
{
    Fault &f = fault();
    {
        const std::lock_guard lock(f.mutex);
        if (!f.fails)
            return false;
        const auto known = f.decided.find(fd);
        if (known != f.decided.end())
            return known->second;
    }
    const QString target = targetOf(fd);
    if (target.isEmpty())
        return false; // no temporary: nothing to remember
    const std::lock_guard lock(f.mutex);
    const auto known = f.decided.find(fd);
    if (known != f.decided.end())
        return known->second;
    return f.decided[fd] = f.fails && f.fails(target);
}

// The path as the test names it, for comparing with the one made from /proc (links resolved).
QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

void arm(std::function<bool(const QString &)> fails)
{
    Fault &f = fault();
    const std::lock_guard lock(f.mutex);
    f.fails = std::move(fails);
    f.decided.clear();
    f.written.clear();
    g_armed = bool(f.fails);
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    if (g_armed && failing(fd)) {
        Fault &f = fault();
        bool first;
        {
            const std::lock_guard lock(f.mutex);
            first = !f.written[fd];
            f.written[fd] = true;
        }
        if (!first || size < 2) {
            errno = ENOSPC;
            return -1;
        }
        return next(fd, data, size / 2);
    }
    return next(fd, data, size);
}

extern "C" int fdatasync(int fd)
{
    static const auto next = real<int (*)(int)>("fdatasync");
    if (g_armed && failing(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

extern "C" int close(int fd)
{
    static const auto next = real<int (*)(int)>("close");
    if (g_armed) {
        Fault &f = fault();
        const std::lock_guard lock(f.mutex);
        f.decided.erase(fd);
        f.written.erase(fd);
    }
    return next(fd);
}

WriteFault::WriteFault()
{
    arm([](const QString &) { return true; });
}

WriteFault::WriteFault(const QString &failing)
{
    arm([failing](const QString &target) { return canonical(target) == canonical(failing); });
}

WriteFault::WriteFault(std::function<bool(const QString &)> fails)
{
    arm(std::move(fails));
}

WriteFault::~WriteFault()
{
    arm({});
}
