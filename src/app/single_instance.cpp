/*
 * Decides whether a start of kovra runs on its data folder or asks the one already running there
 * to come forward, and picks the window that is then raised. claimOrEnd() calls claim(), which
 * works out the lock and socket paths, tries the lock and, if another process holds it, asks that
 * holder over the socket until the patience runs out. The lock alone settles who is first; a
 * socket that cannot be opened costs the handover, not the start. m_places is filled in by
 * claim(), and the later steps and warnings read it.
 */
#include "single_instance.h"

#include "ui/window_manager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

// A lock written this recently may belong to a start of this very moment, still writing it or
// not yet listening.
constexpr qint64 kJustTakenMs = 2000;

void warn(const QString &line)
{
    std::fprintf(stderr, "kovra: %s\n", qPrintable(line));
}

// A Unix socket address holds about 107 bytes.
bool fitsSocketAddress(const QString &path)
{
    // Counted in encoded bytes, not characters: in UTF-8 an å takes two.
    return QFile::encodeName(path).size() <= 100;
}

} // namespace

// Gives the first reason the folder cannot be used, worded for a warning, or an empty string when
// it can hold the socket.
QString runtimeFolderProblem(const QString &runtimeDir)
{
    if (runtimeDir.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    const QString name = QDir::toNativeSeparators(runtimeDir);
    if (!QDir::isAbsolutePath(runtimeDir))
        return QStringLiteral("XDG_RUNTIME_DIR %1 is not an absolute path").arg(name);
    struct stat st;
    if (::stat(QFile::encodeName(runtimeDir).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("XDG_RUNTIME_DIR %1 does not exist").arg(name)
                               : QStringLiteral("XDG_RUNTIME_DIR %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("XDG_RUNTIME_DIR %1 is not a folder").arg(name);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("XDG_RUNTIME_DIR %1 is not the user's").arg(name);
    // The mask keeps the setuid, setgid and sticky bits too, so the mode must be exactly 0700:
    // both 0755 and 01700 are refused.
    if ((st.st_mode & 07777) != S_IRWXU)
        return QStringLiteral("XDG_RUNTIME_DIR %1 is not private (mode %2)").arg(name).arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
    return QString();
}

InstancePlaces instancePlaces(const QString &dataRoot, const QString &runtimeDir)
{
    // Without cleaning, a trailing slash would make the folder its own parent. "/home/anna/data/"
    // becomes "/home/anna/data", so the lock is "/home/anna/kovra.lock".
    const QFileInfo folder(QDir::cleanPath(dataRoot));
    // Resolves links in the parent, so two routes to it give one lock. The result is empty when
    // the parent does not exist, and the plain absolute path then stands in.
    const QString canonical = QFileInfo(folder.absolutePath()).canonicalFilePath();
    const QString parent = canonical.isEmpty() ? folder.absolutePath() : canonical;
    InstancePlaces places;
    places.lock = parent + QStringLiteral("/kovra.lock");

    // Named after the lock, so each data folder has its own socket in a shared folder.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(places.lock), QCryptographicHash::Sha256).toHex().left(16));
    // A path over the limit gives way to a short one in the temporary folder. The hash comes from
    // the lock's path, so another start on the same lock arrives at the same name.
    const auto shortEnough = [&hash](const QString &path) {
        return fitsSocketAddress(path) ? path
                                       : QDir::tempPath() + QStringLiteral("/kovra-") + QString::number(::getuid()) +
                                             u'-' + hash + QStringLiteral(".socket");
    };
    places.beside = shortEnough(parent + QStringLiteral("/kovra.socket"));
    places.runtimeProblem = runtimeFolderProblem(runtimeDir);
    // With an unusable runtime folder both places are the same path; askHolderToRaise() and
    // claimOrEnd() compare them so as not to ask or name it twice.
    places.server = places.runtimeProblem.isEmpty()
                        ? shortEnough(QDir::cleanPath(runtimeDir) + QStringLiteral("/kovra-") + hash + QStringLiteral(".socket"))
                        : places.beside;
    return places;
}

SingleInstance::SingleInstance(const core::DataDirectory &data, StartWatcher *watcher, QObject *parent) :
    QObject(parent), m_root(data.root()), m_watcher(watcher)
{}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a start that finds no lock finds no socket either.
    m_server.close();
    // This also removes the lock file, which must be gone before the folders below: rmdir takes
    // only empty ones.
    m_lock.reset();
    // Parents made only to hold the lock go again when no data folder came into them.
    for (const QString &made : std::as_const(m_madeParents))
        QDir().rmdir(made);
}

// Patience is in milliseconds. Alone means going on without a lock, First going on with it; the
// other results mean that another process holds it.
SingleInstance::Start SingleInstance::claim(int patience)
{
    if (m_root.isEmpty())
        return Start::Alone; // no data folder: nothing to guard
    // The lock lives in the data folder's parent, which a first start may have to make.
    const QString parent = QFileInfo(QDir::cleanPath(m_root)).absolutePath();
    // Must run before mkpath, while the missing folders can still be told apart. If only /a exists
    // of /a/b/c, the list is /a/b/c, /a/b, the order in which they can be removed.
    for (QString p = parent; !QFileInfo::exists(p) && !QDir(p).isRoot(); p = QFileInfo(p).absolutePath())
        m_madeParents << p; // nearest first
    if (!QDir().mkpath(parent)) {
        warn(QStringLiteral("cannot make %1; running without the lock").arg(QDir::toNativeSeparators(parent)));
        // mkpath may have made some of the folders before it failed; rmdir simply fails for the
        // rest.
        for (const QString &made : std::as_const(m_madeParents))
            QDir().rmdir(made);
        m_madeParents.clear();
        return Start::Alone;
    }
    m_places = instancePlaces(m_root, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QString lockName = QDir::toNativeSeparators(m_places.lock);
    const QFileInfo info(m_places.lock);
    // The link test is needed by itself: exists() follows links, so a dangling one would look like
    // a free name.
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        warn(QStringLiteral("%1 is not a plain file; running without the lock").arg(lockName));
        return Start::Alone;
    }

    m_lock = std::make_unique<InstanceLock>(m_places.lock);
    const QDeadlineTimer deadline(patience);
    // The lock is tried again in each round, so if the holder ends meanwhile this start becomes
    // the first.
    for (;;) {
        switch (m_lock->tryLock()) {
        case InstanceLock::Result::Locked:
            return becomeFirst();
        case InstanceLock::Result::Failed:
            warn(QStringLiteral("cannot write %1 (%2); running without the lock").arg(lockName, m_lock->errorString()));
            m_lock.reset();
            return Start::Alone;
        case InstanceLock::Result::Held:
            break;
        }
        switch (askHolderToRaise(int(deadline.remainingTime()))) {
        case Asked::Answered:
            return Start::HandedOver;
        case Asked::NoSocket:
        case Asked::Refused:
            // Nothing to wait for, unless the holder is a start of this moment, not listening yet.
            if (!lockJustTaken())
                return Start::NoSocket;
            break;
        case Asked::Silent:
            break;
        }
        // Tested after asking, so even a patience of 0 gives the holder one chance to answer.
        if (deadline.hasExpired())
            return Start::NoAnswer;
        QThread::msleep(20);
    }
}

bool SingleInstance::lockJustTaken() const
{
    const QDateTime written = QFileInfo(m_places.lock).lastModified();
    // tryLock() writes the file when it takes the lock, so its time tells when that was: 500 ms
    // ago counts, 5 s does not. If the file has just gone, the invalid time gives a difference of
    // 0, and claim() goes round to try the lock again.
    return qAbs(written.msecsTo(QDateTime::currentDateTime())) <= kJustTakenMs;
}

SingleInstance::Start SingleInstance::becomeFirst()
{
    // Only a socket is cleared away: anything else in its place is left, without handover.
    const QByteArray server = QFile::encodeName(m_places.server);
    struct stat st;
    // lstat looks at the name itself, so a link counts as something else than a socket, even if it
    // points to one.
    if (::lstat(server.constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        warn(QStringLiteral("%1 is not a socket; a second start cannot hand over")
                 .arg(QDir::toNativeSeparators(m_places.server)));
        return Start::First;
    }
    // A socket left by a killed kovra: ours now, since we hold the lock.
    ::unlink(server.constData());
    // Connected before listening, so no request can come in unheard.
    connect(&m_server, &HandoverServer::raiseRequested, this, &SingleInstance::raiseRequested);
    if (!m_server.listen(m_places.server))
        warn(QStringLiteral("cannot listen at %1 (%2); a second start cannot hand over")
                 .arg(QDir::toNativeSeparators(m_places.server), m_server.errorString()));
    return Start::First;
}

// Asks where this start would listen, then beside the lock, where a start that could not use
// its runtime folder listens.
Asked SingleInstance::askHolderToRaise(int timeout)
{
    // Both questions share one timeout: if the first uses 300 of 1000 ms, the second gets 700.
    const QDeadlineTimer deadline(qMax(timeout, 0));
    Asked asked = askToRaise(m_places.server, timeout);
    if (asked == Asked::Answered || asked == Asked::Silent || m_places.beside == m_places.server)
        return asked;
    const Asked beside = askToRaise(m_places.beside, int(deadline.remainingTime()));
    // The second place counts only if a socket was there; Refused followed by NoSocket stays
    // Refused.
    return beside == Asked::NoSocket ? asked : beside;
}

// No value means the program goes on; otherwise it is the exit code, 0 after a handover and 1 once
// the user has closed the warning.
std::optional<int> SingleInstance::claimOrEnd()
{
    const Start start = claim();
    switch (start) {
    case Start::First:
    case Start::Alone:
        if (m_watcher)
            m_watcher->started(start == Start::First ? QStringLiteral("first") : QStringLiteral("alone"));
        return std::nullopt;
    case Start::HandedOver:
        return 0;
    case Start::NoAnswer:
        warn(QStringLiteral("already running on this data folder, but it does not answer (%1)")
                 .arg(QDir::toNativeSeparators(m_places.lock)));
        break;
    case Start::NoSocket: {
        QString where = QDir::toNativeSeparators(m_places.server);
        if (m_places.beside != m_places.server)
            where += QStringLiteral(" or ") + QDir::toNativeSeparators(m_places.beside);
        const QString why = m_places.runtimeProblem.isEmpty() ? QString() : QStringLiteral("; ") + m_places.runtimeProblem;
        warn(QStringLiteral("already running on this data folder (%1), but no socket to hand over to at %2%3")
                 .arg(QDir::toNativeSeparators(m_places.lock), where, why));
        break;
    }
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("kovra"),
                    QStringLiteral("kovra är redan igång men svarar inte."), QMessageBox::Ok);
    // Told before exec(), which does not return until the box is closed.
    if (m_watcher)
        m_watcher->showing(box);
    box.exec();
    return 1;
}

RecentWindow::RecentWindow(const ui::WindowManager &windows, StartWatcher *watcher, QObject *parent) :
    QObject(parent), m_windows(windows), m_watcher(watcher)
{
    const auto remember = [this](QWindow *window) {
        // The focus window is null when another program takes the focus; keeping m_last then is
        // what lets raise() bring back the window used last.
        if (!window)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window) {
                m_last = widget;
                return;
            }
        }
    };
    // The signal reports only later changes, so a window that has the focus already is taken here.
    remember(QGuiApplication::focusWindow());
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, remember);
}

QWidget *RecentWindow::target() const
{
    if (m_last && m_last->isVisible())
        return m_last;
    if (QWidget *start = m_windows.find(QStringLiteral("start")))
        return start;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        // The last resort is a visible window with an object name; popups and tooltips are passed
        // over, as they are no window to return to.
        if (widget->isVisible() && !widget->objectName().isEmpty() && type != Qt::Popup && type != Qt::ToolTip)
            return widget;
    }
    return nullptr;
}

void RecentWindow::raise()
{
    QWidget *window = target();
    if (!window)
        return;
    // Raising a minimized window would leave it out of sight.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // target() does not check that the start window is visible, so it may have to be shown first.
    window->show();
    window->raise();
    window->activateWindow();
    if (m_watcher)
        m_watcher->raised(*window);
}

} // namespace app
