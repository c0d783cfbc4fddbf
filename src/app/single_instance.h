#pragma once

#include "core/data_directory.h"

#include "handover_socket.h"
#include "instance_lock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;
namespace ui {
class WindowManager;
}

namespace app {

// Where the lock and the handover socket of one data folder live: the lock beside the data
// folder (in its parent, which a first start may still have to build the folder in), the
// socket under the user's runtime folder when that folder can be used, else beside the lock.
struct InstancePlaces
{
    QString lock;           // <parent of the data folder>/kovra.lock
    QString server;         // where a first start listens: the socket's full path
    QString beside;         // the place beside the lock, also asked when server is elsewhere
    QString runtimeProblem; // why the runtime folder is not used; empty when it is
};
// runtimeDir is $XDG_RUNTIME_DIR, used only when it is an absolute path to a folder of the user's
// own with mode 0700. A socket path is short (about 100 bytes); when the plain one would be
// longer, a hashed name in the temporary folder is used instead.
InstancePlaces instancePlaces(const QString &dataRoot, const QString &runtimeDir);
// Why runtimeDir cannot hold the socket ("... does not exist"); empty when it can.
QString runtimeFolderProblem(const QString &runtimeDir);

// Told what a start does, for the tests that run real kovra processes (a test-only kovra in
// tests/app prints it); the program itself has none.
class StartWatcher
{
public:
    virtual ~StartWatcher() = default;
    virtual void started(const QString &role) = 0; // "first" or "alone"
    virtual void raised(QWidget &window) = 0;
    virtual void showing(QMessageBox &box) = 0; // before the box is shown
};

// One kovra per data folder. The first start holds the lock for as long as it runs and listens
// for later starts; a later start asks it to bring its window to the front and ends, having
// written nothing. A stale lock or socket left by a killed process is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Start {
        First,      // holds the lock and listens
        Alone,      // no usable lock (not a plain file, not writable, no data folder): runs unguarded
        HandedOver, // the running one was asked to show itself
        NoAnswer,   // the running one holds the lock but does not answer
        NoSocket,   // the running one holds the lock, but nothing listens in either place
    };

    explicit SingleInstance(const core::DataDirectory &data, StartWatcher *watcher = nullptr,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands over to its holder; waits at most `patience` ms for an answer
    // (a first start at the same moment may still be starting up). Without a socket to ask in
    // either place it gives up at once, unless the lock is only just taken.
    Start claim(int patience = 5000);
    const InstancePlaces &places() const { return m_places; } // known after claim()

    // claim() as the program uses it: nullopt to go on starting, else the exit code (0 after a
    // handover; 1 when the running one cannot be asked or does not answer, after telling the
    // user so).
    std::optional<int> claimOrEnd();

Q_SIGNALS:
    // A later start asked for the program's window.
    void raiseRequested();

private:
    Start becomeFirst();
    Asked askHolderToRaise(int timeout);
    bool lockJustTaken() const;

    QString m_root;
    QStringList m_madeParents;
    InstancePlaces m_places;
    std::unique_ptr<InstanceLock> m_lock;
    HandoverServer m_server;
    StartWatcher *m_watcher;
};

// Remembers the window that was active last, and brings it back to the front: the one last
// active if it is still open, else the start window, else any open window.
class RecentWindow : public QObject
{
    Q_OBJECT
public:
    explicit RecentWindow(const ui::WindowManager &windows, StartWatcher *watcher = nullptr,
                          QObject *parent = nullptr);
    QWidget *target() const;
    void raise();

private:
    const ui::WindowManager &m_windows;
    StartWatcher *m_watcher;
    QPointer<QWidget> m_last;
};

} // namespace app
