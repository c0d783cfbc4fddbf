#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <sys/types.h>

class QSocketNotifier;

namespace app {

// The handover's local socket: a plain AF_UNIX stream socket under a QSocketNotifier. Qt's own
// local socket would load its network library (and nine more libraries) into every start for
// these few bytes.
//
// The whole protocol: a later start sends "raise\n", the running one answers "ok\n" once it has
// raised its window, and closes.
class HandoverServer : public QObject
{
    Q_OBJECT
public:
    explicit HandoverServer(QObject *parent = nullptr);
    ~HandoverServer() override; // close()

    // Listens at path, a socket only the same user can open (mode 0700). False with the reason in
    // errorString(); nothing is left at path then.
    bool listen(const QString &path);
    // Stops listening and removes the socket it made (not one put in its place since).
    void close();
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // A later start asked for the program's window; it is answered once the slots return.
    void raiseRequested();

private:
    void accept();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_open = 0; // connections being served
    QString m_error;
};

// What asking at one place came to.
enum class Asked {
    Answered, // the running one raised its window
    NoSocket, // nothing at that place
    Refused,  // a socket, but nothing listens at it (left by a killed kovra), or another user does
    Silent,   // it took the connection but did not answer in time
};
// Asks the kovra listening at path to raise its window, waiting at most timeout ms.
Asked askToRaise(const QString &path, int timeout);

} // namespace app
