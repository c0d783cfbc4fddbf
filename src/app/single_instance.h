#pragma once

#include "core/data_directory.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;
namespace ui {
class WindowManager;
}

namespace app {

// Where the lock and the handover socket of one data folder live: the lock beside the data
// folder (in its parent, which a first start may still have to build the folder in), the
// socket under the user's runtime folder when there is one, else beside the lock.
struct InstancePlaces
{
    QString lock;   // <parent of the data folder>/kovra.lock
    QString server; // the socket's full path
};
// runtimeDir is $XDG_RUNTIME_DIR (ignored when empty or relative). A socket path is short
// (about 100 bytes); when the plain one would be longer, a hashed name in the temporary folder
// is used instead.
InstancePlaces instancePlaces(const QString &dataRoot, const QString &runtimeDir);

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
    };

    explicit SingleInstance(const core::DataDirectory &data, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands over to its holder; waits at most `patience` ms for an answer
    // (a first start at the same moment may still be starting up).
    Start claim(int patience = 5000);
    const InstancePlaces &places() const { return m_places; } // known after claim()

    // claim() as the program uses it: nullopt to go on starting, else the exit code (0 after a
    // handover; 1 when the running one does not answer, after telling the user so).
    std::optional<int> claimOrEnd();

Q_SIGNALS:
    // A later start asked for the program's window.
    void raiseRequested();

private:
    Start becomeFirst();
    bool askHolderToRaise(int timeout);
    void answer();

    QString m_root;
    QStringList m_madeParents;
    InstancePlaces m_places;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

// Remembers the window that was active last, and brings it back to the front: the one last
// active if it is still open, else the start window, else any open window.
class RecentWindow : public QObject
{
    Q_OBJECT
public:
    explicit RecentWindow(const ui::WindowManager &windows, QObject *parent = nullptr);
    QWidget *target() const;
    void raise();

private:
    const ui::WindowManager &m_windows;
    QPointer<QWidget> m_last;
};

// For the tests of real processes: with KOVRA_TEST_HOOKS set, prints the line on stdout (the
// start's role, the window raised, a message shown) and closes message boxes by itself.
bool testHooks();
void testHook(const QString &line);

} // namespace app
