// An LD_PRELOAD library for the fault tests: it makes one real system call of a save fail the
// way a full disk, a broken disk or a crash would, below Qt and below the program's own code.
// It is preloaded only into a child process (the save helper), never into a test runner.
//
// Environment (read once, at the first wrapped call):
//   KOVRA_SHIM_PATH    a call counts when its path, made absolute, contains this text. An fd call
//                      (write, fsync, ...) counts when the fd was opened on such a path. An
//                      open of a folder (O_TMPFILE, O_DIRECTORY) counts on its path with a "/" appended. Unset: the
//                      shim only passes calls through.
//   KOVRA_SHIM_OP      the kind of call to act on: open (opens for writing only, O_TMPFILE
//                      included), write (write, pwrite, pwrite64, writev, pwritev), fsync (fsync,
//                      fdatasync), rename (rename, renameat, renameat2), link (link, linkat),
//                      mkdir (mkdir, mkdirat), unlink (unlink, unlinkat).
//   KOVRA_SHIM_N       act on the Nth counted call of that kind (1 is the first); unset or 0: never.
//   KOVRA_SHIM_ACTION  ENOSPC, EIO or EACCES: the call fails with that errno and does nothing.
//                      short: a write stores half of what it was asked (at least 1 byte when more
//                      than one was asked) and returns that count; every later write to that fd
//                      fails with ENOSPC, as on a file system that just filled up. (For other
//                      kinds short fails with ENOSPC.)
//                      kill: the process raises SIGKILL instead of making the call.
//                      killafter: the call is made, then the process raises SIGKILL.
//   KOVRA_SHIM_LOG     a file to which every counted call appends one line, written before the
//                      call is made: "<kind> <function> <path>", with " !<ACTION>" added to the
//                      call acted on. The line is on disk before a kill, so a test reads what
//                      the process reached.
//
// Opens that are not for writing are not counted but their fds are followed, so the fsync of a
// folder opened read-only counts as an fsync of that folder.

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum Kind { KindOpen, KindWrite, KindFsync, KindRename, KindLink, KindMkdir, KindUnlink, KindNone };
const char *const kKindNames[] = {"open", "write", "fsync", "rename", "link", "mkdir", "unlink"};

enum Action { ActNone, ActErrno, ActShort, ActKill, ActKillAfter };

constexpr int kMaxFds = 4096;
constexpr int kPathLen = 1024;

struct Config
{
    bool ready = false;
    char path[kPathLen] = {};
    Kind kind = KindNone;
    long n = 0;
    bool onward = false; // the action also hits every later call of the kind
    Action action = ActNone;
    int error = 0;
    char actionName[16] = {};
    char log[kPathLen] = {};
};

Config config;
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
long counts[KindNone] = {};
bool tracked[kMaxFds];
bool exhausted[kMaxFds]; // a short write happened on it: later writes fail
char fdPath[kMaxFds][kPathLen];
int logFd = -1;

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void *, size_t);
using OpenatFn = int (*)(int, const char *, int, ...);
using CloseFn = int (*)(int);

ssize_t realWrite(int fd, const void *buf, size_t n)
{
    static WriteFn f = real<WriteFn>("write");
    return f(fd, buf, n);
}

void readConfig()
{
    if (config.ready)
        return;
    config.ready = true;
    if (const char *p = getenv("KOVRA_SHIM_PATH"))
        snprintf(config.path, sizeof config.path, "%s", p);
    if (const char *k = getenv("KOVRA_SHIM_OP")) {
        for (int i = 0; i < KindNone; ++i)
            if (strcmp(k, kKindNames[i]) == 0)
                config.kind = Kind(i);
    }
    if (const char *n = getenv("KOVRA_SHIM_N"))
        config.n = strtol(n, nullptr, 10);
    if (const char *a = getenv("KOVRA_SHIM_ACTION")) {
        snprintf(config.actionName, sizeof config.actionName, "%s", a);
        if (strcmp(a, "ENOSPC") == 0)
            config.action = ActErrno, config.error = ENOSPC;
        else if (strcmp(a, "EIO") == 0)
            config.action = ActErrno, config.error = EIO;
        else if (strcmp(a, "EIO onward") == 0)
            config.action = ActErrno, config.error = EIO, config.onward = true;
        else if (strcmp(a, "EACCES") == 0)
            config.action = ActErrno, config.error = EACCES;
        else if (strcmp(a, "short") == 0)
            config.action = ActShort, config.error = ENOSPC;
        else if (strcmp(a, "kill") == 0)
            config.action = ActKill;
        else if (strcmp(a, "killafter") == 0)
            config.action = ActKillAfter;
    }
    if (const char *l = getenv("KOVRA_SHIM_LOG"))
        snprintf(config.log, sizeof config.log, "%s", l);
}

// The absolute form of a path given relative to dirfd (AT_FDCWD or a folder's fd).
void absolute(int dirfd, const char *path, char *out, bool folderSlash)
{
    out[0] = 0;
    if (!path)
        return;
    if (path[0] == '/') {
        snprintf(out, kPathLen, "%s", path);
    } else {
        char base[kPathLen] = {};
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                base[0] = 0;
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t len = readlink(link, base, sizeof base - 1);
            base[len > 0 ? len : 0] = 0;
        }
        snprintf(out, kPathLen, "%s/%s", base, path);
    }
    if (folderSlash) {
        const size_t len = strlen(out);
        if (len + 1 < size_t(kPathLen) && (len == 0 || out[len - 1] != '/'))
            out[len] = '/', out[len + 1] = 0;
    }
}

bool matches(const char *absPath)
{
    return config.path[0] && absPath[0] && strstr(absPath, config.path);
}

void logLine(Kind kind, const char *function, const char *path, bool acted)
{
    if (!config.log[0])
        return;
    if (logFd < 0) {
        static OpenatFn openat_ = real<OpenatFn>("openat");
        logFd = openat_(AT_FDCWD, config.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (logFd < 0)
            return;
    }
    char line[kPathLen + 64];
    const int len = snprintf(line, sizeof line, "%s %s %s%s%s\n", kKindNames[kind], function, path,
                             acted ? " !" : "", acted ? config.actionName : "");
    if (len > 0)
        realWrite(logFd, line, size_t(len) < sizeof line ? size_t(len) : sizeof line - 1);
}

// What to do with a call: counts it when it matches and tells whether to act on it.
struct Decision
{
    bool counted = false;
    bool act = false;
};

Decision decide(Kind kind, const char *function, const char *path)
{
    Decision d;
    pthread_mutex_lock(&lock);
    readConfig();
    if (matches(path)) {
        d.counted = true;
        const long nth = ++counts[kind];
        d.act = kind == config.kind && config.n > 0 && (nth == config.n || (config.onward && nth > config.n)) &&
                config.action != ActNone;
        logLine(kind, function, path, d.act);
    }
    pthread_mutex_unlock(&lock);
    if (d.act && config.action == ActKill)
        raise(SIGKILL);
    return d;
}

void killAfter(const Decision &d)
{
    if (d.act && config.action == ActKillAfter)
        raise(SIGKILL);
}

int failWith()
{
    errno = config.error ? config.error : ENOSPC;
    return -1;
}

void follow(int fd, const char *absPath)
{
    if (fd < 0 || fd >= kMaxFds)
        return;
    pthread_mutex_lock(&lock);
    readConfig();
    tracked[fd] = matches(absPath);
    exhausted[fd] = false;
    if (tracked[fd])
        snprintf(fdPath[fd], kPathLen, "%s", absPath);
    pthread_mutex_unlock(&lock);
}

bool isTracked(int fd, char *path)
{
    if (fd < 0 || fd >= kMaxFds)
        return false;
    pthread_mutex_lock(&lock);
    const bool t = tracked[fd];
    if (t)
        snprintf(path, kPathLen, "%s", fdPath[fd]);
    pthread_mutex_unlock(&lock);
    return t;
}

bool forWriting(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) || (flags & __O_TMPFILE) == __O_TMPFILE;
}

bool needsMode(int flags)
{
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE;
}

int wrapOpen(const char *function, int dirfd, const char *path, int flags, mode_t mode)
{
    static OpenatFn openat_ = real<OpenatFn>("openat");
    char abs[kPathLen];
    absolute(dirfd, path, abs, (flags & O_DIRECTORY) != 0);
    Decision d;
    if (forWriting(flags)) {
        d = decide(KindOpen, function, abs);
        if (d.act && config.action != ActKillAfter)
            return failWith();
    }
    const int fd = openat_(dirfd, path, flags, mode);
    const int saved = errno;
    follow(fd, abs);
    killAfter(d);
    errno = saved;
    return fd;
}

// Write-like calls on a followed fd: the shared decision, and the short write.
template <typename Call> ssize_t wrapWrite(const char *function, int fd, size_t count, Call call)
{
    char path[kPathLen];
    if (!isTracked(fd, path))
        return call(count);
    pthread_mutex_lock(&lock);
    const bool full = exhausted[fd];
    pthread_mutex_unlock(&lock);
    const Decision d = decide(KindWrite, function, path);
    if (full) {
        errno = ENOSPC;
        return -1;
    }
    if (d.act && config.action == ActErrno)
        return failWith();
    if (d.act && config.action == ActShort) {
        pthread_mutex_lock(&lock);
        exhausted[fd] = true;
        pthread_mutex_unlock(&lock);
        if (count <= 1)
            return failWith();
        return call(count / 2);
    }
    const ssize_t r = call(count);
    killAfter(d);
    return r;
}

// An open, sync, rename or link the decision picked fails, or the call is made (and the process
// killed after it, for killafter), keeping the call's errno.
template <typename Call> int failOrCall(const Decision &d, Call call)
{
    if (d.act && config.action != ActKillAfter)
        return failWith();
    const int r = call();
    const int saved = errno;
    killAfter(d);
    errno = saved;
    return r;
}

template <typename Call> int wrapFdCall(Kind kind, const char *function, int fd, Call call)
{
    char path[kPathLen];
    if (!isTracked(fd, path))
        return call();
    return failOrCall(decide(kind, function, path), call);
}

template <typename Call> int wrapPathCall(Kind kind, const char *function, int dirfd, const char *path, Call call)
{
    char abs[kPathLen];
    absolute(dirfd, path, abs, false);
    return failOrCall(decide(kind, function, abs), call);
}

// A rename or link counts once, on its new name (or on its old one when only that matches).
template <typename Call>
int wrapTwoPaths(Kind kind, const char *function, int olddirfd, const char *oldpath, int newdirfd,
                 const char *newpath, Call call)
{
    char oldAbs[kPathLen], newAbs[kPathLen];
    absolute(olddirfd, oldpath, oldAbs, false);
    absolute(newdirfd, newpath, newAbs, false);
    // A link from /proc/self/fd/N names the file by its fd: use the fd's path.
    int procFd = -1;
    char fdOld[kPathLen];
    if (sscanf(oldAbs, "/proc/self/fd/%d", &procFd) == 1 && isTracked(procFd, fdOld))
        snprintf(oldAbs, kPathLen, "%s", fdOld);
    pthread_mutex_lock(&lock);
    readConfig();
    const bool newMatches = matches(newAbs);
    pthread_mutex_unlock(&lock);
    return failOrCall(decide(kind, function, newMatches ? newAbs : oldAbs), call);
}

} // namespace

extern "C" {

#define KOVRA_MODE_ARG                                                                                   \
    mode_t mode = 0;                                                                                     \
    if (needsMode(flags)) {                                                                              \
        va_list ap;                                                                                      \
        va_start(ap, flags);                                                                             \
        mode = va_arg(ap, mode_t);                                                                       \
        va_end(ap);                                                                                      \
    }

int open(const char *path, int flags, ...)
{
    KOVRA_MODE_ARG
    return wrapOpen("open", AT_FDCWD, path, flags, mode);
}
int open64(const char *path, int flags, ...)
{
    KOVRA_MODE_ARG
    return wrapOpen("open64", AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char *path, int flags, ...)
{
    KOVRA_MODE_ARG
    return wrapOpen("openat", dirfd, path, flags, mode);
}
int openat64(int dirfd, const char *path, int flags, ...)
{
    KOVRA_MODE_ARG
    return wrapOpen("openat64", dirfd, path, flags, mode);
}
int __open_2(const char *path, int flags)
{
    return wrapOpen("__open_2", AT_FDCWD, path, flags, 0);
}
int __open64_2(const char *path, int flags)
{
    return wrapOpen("__open64_2", AT_FDCWD, path, flags, 0);
}
int __openat_2(int dirfd, const char *path, int flags)
{
    return wrapOpen("__openat_2", dirfd, path, flags, 0);
}
int __openat64_2(int dirfd, const char *path, int flags)
{
    return wrapOpen("__openat64_2", dirfd, path, flags, 0);
}
int creat(const char *path, mode_t mode)
{
    return wrapOpen("creat", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}
int creat64(const char *path, mode_t mode)
{
    return wrapOpen("creat64", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int close(int fd)
{
    static CloseFn close_ = real<CloseFn>("close");
    if (fd >= 0 && fd < kMaxFds) {
        pthread_mutex_lock(&lock);
        tracked[fd] = false;
        exhausted[fd] = false;
        pthread_mutex_unlock(&lock);
    }
    return close_(fd);
}

ssize_t write(int fd, const void *buf, size_t count)
{
    return wrapWrite("write", fd, count, [&](size_t n) { return realWrite(fd, buf, n); });
}
ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    using Fn = ssize_t (*)(int, const void *, size_t, off_t);
    static Fn f = real<Fn>("pwrite");
    return wrapWrite("pwrite", fd, count, [&](size_t n) { return f(fd, buf, n, offset); });
}
ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset)
{
    using Fn = ssize_t (*)(int, const void *, size_t, off64_t);
    static Fn f = real<Fn>("pwrite64");
    return wrapWrite("pwrite64", fd, count, [&](size_t n) { return f(fd, buf, n, offset); });
}
ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    using Fn = ssize_t (*)(int, const struct iovec *, int);
    static Fn f = real<Fn>("writev");
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    return wrapWrite("writev", fd, total, [&](size_t n) -> ssize_t {
        if (n == total)
            return f(fd, iov, iovcnt);
        // A short write: the first n bytes only.
        struct iovec part[64];
        int parts = 0;
        for (int i = 0; i < iovcnt && i < 64 && n > 0; ++i, ++parts) {
            part[i] = iov[i];
            if (part[i].iov_len > n)
                part[i].iov_len = n;
            n -= part[i].iov_len;
        }
        return f(fd, part, parts);
    });
}
ssize_t pwritev(int fd, const struct iovec *iov, int iovcnt, off_t offset)
{
    using Fn = ssize_t (*)(int, const struct iovec *, int, off_t);
    static Fn f = real<Fn>("pwritev");
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    return wrapWrite("pwritev", fd, total, [&](size_t n) -> ssize_t {
        if (n == total)
            return f(fd, iov, iovcnt, offset);
        struct iovec first = iov[0];
        if (first.iov_len > n)
            first.iov_len = n;
        return f(fd, &first, 1, offset);
    });
}

int fsync(int fd)
{
    using Fn = int (*)(int);
    static Fn f = real<Fn>("fsync");
    return wrapFdCall(KindFsync, "fsync", fd, [&] { return f(fd); });
}
int fdatasync(int fd)
{
    using Fn = int (*)(int);
    static Fn f = real<Fn>("fdatasync");
    return wrapFdCall(KindFsync, "fdatasync", fd, [&] { return f(fd); });
}

int rename(const char *oldpath, const char *newpath)
{
    using Fn = int (*)(const char *, const char *);
    static Fn f = real<Fn>("rename");
    return wrapTwoPaths(KindRename, "rename", AT_FDCWD, oldpath, AT_FDCWD, newpath,
                        [&] { return f(oldpath, newpath); });
}
int renameat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    using Fn = int (*)(int, const char *, int, const char *);
    static Fn f = real<Fn>("renameat");
    return wrapTwoPaths(KindRename, "renameat", olddirfd, oldpath, newdirfd, newpath,
                        [&] { return f(olddirfd, oldpath, newdirfd, newpath); });
}
int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
    using Fn = int (*)(int, const char *, int, const char *, unsigned int);
    static Fn f = real<Fn>("renameat2");
    return wrapTwoPaths(KindRename, "renameat2", olddirfd, oldpath, newdirfd, newpath,
                        [&] { return f(olddirfd, oldpath, newdirfd, newpath, flags); });
}
int link(const char *oldpath, const char *newpath)
{
    using Fn = int (*)(const char *, const char *);
    static Fn f = real<Fn>("link");
    return wrapTwoPaths(KindLink, "link", AT_FDCWD, oldpath, AT_FDCWD, newpath, [&] { return f(oldpath, newpath); });
}
int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags)
{
    using Fn = int (*)(int, const char *, int, const char *, int);
    static Fn f = real<Fn>("linkat");
    return wrapTwoPaths(KindLink, "linkat", olddirfd, oldpath, newdirfd, newpath,
                        [&] { return f(olddirfd, oldpath, newdirfd, newpath, flags); });
}
int mkdir(const char *path, mode_t mode)
{
    using Fn = int (*)(const char *, mode_t);
    static Fn f = real<Fn>("mkdir");
    return wrapPathCall(KindMkdir, "mkdir", AT_FDCWD, path, [&] { return f(path, mode); });
}
int mkdirat(int dirfd, const char *path, mode_t mode)
{
    using Fn = int (*)(int, const char *, mode_t);
    static Fn f = real<Fn>("mkdirat");
    return wrapPathCall(KindMkdir, "mkdirat", dirfd, path, [&] { return f(dirfd, path, mode); });
}
int unlink(const char *path)
{
    using Fn = int (*)(const char *);
    static Fn f = real<Fn>("unlink");
    return wrapPathCall(KindUnlink, "unlink", AT_FDCWD, path, [&] { return f(path); });
}
int unlinkat(int dirfd, const char *path, int flags)
{
    using Fn = int (*)(int, const char *, int);
    static Fn f = real<Fn>("unlinkat");
    return wrapPathCall(KindUnlink, "unlinkat", dirfd, path, [&] { return f(dirfd, path, flags); });
}

} // extern "C"
