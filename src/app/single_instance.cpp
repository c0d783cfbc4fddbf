#include "single_instance.h"

#include "ui/window_manager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app {
namespace {

// The whole protocol: a later start asks, the running one answers once it has raised its window.
const QByteArray kRequest = QByteArrayLiteral("raise\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

void warn(const QString &line)
{
    std::fprintf(stderr, "kovra: %s\n", qPrintable(line));
}

#ifndef Q_OS_WIN
// A Unix socket address holds about 107 bytes; QLocalServer first binds in a temporary folder
// made beside the socket, whose name is some 20 bytes longer than the folder's.
bool fitsSocketAddress(const QString &path)
{
    const qsizetype folder = QFile::encodeName(QFileInfo(path).path()).size();
    return QFile::encodeName(path).size() <= 100 && folder + 24 <= 100;
}
#endif

} // namespace

InstancePlaces instancePlaces(const QString &dataRoot, const QString &runtimeDir)
{
    const QFileInfo folder(QDir::cleanPath(dataRoot));
    const QString canonical = QFileInfo(folder.absolutePath()).canonicalFilePath();
    const QString parent = canonical.isEmpty() ? folder.absolutePath() : canonical;
    InstancePlaces places;
    places.lock = parent + QStringLiteral("/kovra.lock");

    // Named after the lock, so each data folder has its own socket in a shared folder.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(places.lock), QCryptographicHash::Sha256).toHex().left(16));
#ifdef Q_OS_WIN
    // Local servers are named pipes there, in a namespace of their own rather than files.
    Q_UNUSED(runtimeDir);
    places.server = QStringLiteral("kovra-") + hash;
#else
    const bool runtime = !runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir);
    places.server = runtime ? QDir::cleanPath(runtimeDir) + QStringLiteral("/kovra-") + hash + QStringLiteral(".socket")
                            : parent + QStringLiteral("/kovra.socket");
    if (!fitsSocketAddress(places.server))
        places.server = QDir::tempPath() + QStringLiteral("/kovra-") + QString::number(::getuid()) + u'-' + hash +
                        QStringLiteral(".socket");
#endif
    return places;
}

SingleInstance::SingleInstance(const core::DataDirectory &data, QObject *parent) :
    QObject(parent), m_root(data.root())
{}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a start that finds no lock finds no socket either.
    m_server.close();
    if (m_lock)
        m_lock->unlock();
    // Parents made only to hold the lock go again when no data folder came into them.
    for (const QString &made : std::as_const(m_madeParents))
        QDir().rmdir(made);
}

SingleInstance::Start SingleInstance::claim(int patience)
{
    if (m_root.isEmpty())
        return Start::Alone; // no data folder: nothing to guard
    // The lock lives in the data folder's parent, which a first start may have to make.
    const QString parent = QFileInfo(QDir::cleanPath(m_root)).absolutePath();
    for (QString p = parent; !QFileInfo::exists(p) && !QDir(p).isRoot(); p = QFileInfo(p).absolutePath())
        m_madeParents << p; // nearest first
    if (!QDir().mkpath(parent)) {
        warn(QStringLiteral("cannot make %1; running without the lock").arg(QDir::toNativeSeparators(parent)));
        for (const QString &made : std::as_const(m_madeParents))
            QDir().rmdir(made);
        m_madeParents.clear();
        return Start::Alone;
    }
    m_places = instancePlaces(m_root, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QString lockName = QDir::toNativeSeparators(m_places.lock);
    const QFileInfo info(m_places.lock);
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        warn(QStringLiteral("%1 is not a plain file; running without the lock").arg(lockName));
        return Start::Alone;
    }

    m_lock = std::make_unique<QLockFile>(m_places.lock);
    // Only an owner that is gone makes the lock stale, however long kovra has been running.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock->tryLock(0))
            return becomeFirst();
        if (m_lock->error() != QLockFile::LockFailedError) {
            warn(QStringLiteral("cannot write %1; running without the lock").arg(lockName));
            return Start::Alone;
        }
        if (!m_lock->getLockInfo(nullptr, nullptr, nullptr)) {
            // No owner in it: not a lock that a kovra wrote, or one that a start at this very
            // moment is still writing; after a moment it is taken over.
            const QDateTime written = QFileInfo(m_places.lock).lastModified();
            if (qAbs(written.msecsTo(QDateTime::currentDateTime())) > 2000) {
                if (!m_lock->removeStaleLockFile()) {
                    warn(QStringLiteral("cannot use %1; running without the lock").arg(lockName));
                    return Start::Alone;
                }
                continue;
            }
        } else if (askHolderToRaise(int(deadline.remainingTime()))) {
            return Start::HandedOver;
        }
        if (deadline.hasExpired())
            return Start::NoAnswer;
        // The holder may be a first start of this same moment, not listening yet.
        QThread::msleep(20);
    }
}

SingleInstance::Start SingleInstance::becomeFirst()
{
#ifdef Q_OS_UNIX
    // Only a socket is cleared away: anything else in its place is left, without handover.
    struct stat st;
    if (::lstat(QFile::encodeName(m_places.server).constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        warn(QStringLiteral("%1 is not a socket; a second start cannot hand over")
                 .arg(QDir::toNativeSeparators(m_places.server)));
        return Start::First;
    }
#endif
    // A socket left by a killed kovra: ours now, since we hold the lock.
    QLocalServer::removeServer(m_places.server);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    if (!m_server.listen(m_places.server))
        warn(QStringLiteral("cannot listen at %1 (%2); a second start cannot hand over")
                 .arg(QDir::toNativeSeparators(m_places.server), m_server.errorString()));
    return Start::First;
}

bool SingleInstance::askHolderToRaise(int timeout)
{
    const QDeadlineTimer deadline(qMax(timeout, 0));
    QLocalSocket socket;
    socket.connectToServer(m_places.server);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (socket.bytesAvailable() < kAnswer.size()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.read(kAnswer.size()) == kAnswer;
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kRequest.size())
                return;
            if (socket->read(kRequest.size()) == kRequest) {
                Q_EMIT raiseRequested();
                socket->write(kAnswer);
            }
            socket->disconnectFromServer();
        });
    }
}

std::optional<int> SingleInstance::claimOrEnd()
{
    switch (claim()) {
    case Start::First:
        testHook(QStringLiteral("first"));
        return std::nullopt;
    case Start::Alone:
        testHook(QStringLiteral("alone"));
        return std::nullopt;
    case Start::HandedOver:
        return 0;
    case Start::NoAnswer:
        break;
    }
    warn(QStringLiteral("already running on this data folder, but it does not answer (%1)")
             .arg(QDir::toNativeSeparators(m_places.lock)));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("kovra"),
                    QStringLiteral("kovra är redan igång men svarar inte."), QMessageBox::Ok);
    if (testHooks()) {
        testHook(QStringLiteral("message ") + box.text());
        QTimer::singleShot(0, &box, &QMessageBox::accept);
    }
    box.exec();
    return 1;
}

RecentWindow::RecentWindow(const ui::WindowManager &windows, QObject *parent) :
    QObject(parent), m_windows(windows)
{
    const auto remember = [this](QWindow *window) {
        if (!window)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window) {
                m_last = widget;
                return;
            }
        }
    };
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
    window->show();
    window->raise();
    window->activateWindow();
    testHook(QStringLiteral("activated ") + window->objectName());
}

bool testHooks()
{
    static const bool on = qEnvironmentVariableIsSet("KOVRA_TEST_HOOKS");
    return on;
}

void testHook(const QString &line)
{
    if (!testHooks())
        return;
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace app
