#include "handover_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace app {
namespace {

const QByteArray kRequest = QByteArrayLiteral("raise\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// A client that holds a connection without asking is dropped after a while, and only so many are
// served at once, so a stuck or hostile one cannot use up the program's descriptors.
constexpr int kIdleMs = 10000;
constexpr int kMaxOpen = 16;

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool address(const QString &path, sockaddr_un &addr)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1 << 30)));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// One accepted connection: reads the request, answers it and closes; closed when it is destroyed.
class Connection : public QObject
{
public:
    Connection(int fd, HandoverServer &server, int &open) :
        QObject(&server), m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_open(open)
    {
        ++m_open;
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, &server] { read(server); });
        QTimer::singleShot(kIdleMs, this, &Connection::finish);
    }
    ~Connection() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
        --m_open;
    }

private:
    void read(HandoverServer &server)
    {
        char buffer[8];
        const ssize_t n = ::recv(m_fd, buffer, size_t(kRequest.size() - m_received.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0)
            return finish();
        m_received.append(buffer, n);
        if (!kRequest.startsWith(m_received))
            return finish();
        if (m_received.size() < kRequest.size())
            return;
        Q_EMIT server.raiseRequested();
        [[maybe_unused]] const ssize_t sent =
            ::send(m_fd, kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        finish();
    }
    void finish()
    {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    const int m_fd;
    QSocketNotifier m_notifier;
    int &m_open;
    QByteArray m_received;
};

} // namespace

HandoverServer::HandoverServer(QObject *parent) : QObject(parent) {}

HandoverServer::~HandoverServer()
{
    close();
    // The connections still open count themselves down in m_open: they go while it is there,
    // not in QObject's destructor after this object's members.
    const QObjectList connections = children();
    qDeleteAll(connections);
}

bool HandoverServer::listen(const QString &path)
{
    close();
    sockaddr_un addr;
    if (!address(path, addr)) {
        m_error = QStringLiteral("the path is too long for a socket");
        return false;
    }
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) {
        m_error = lastError();
        return false;
    }
    // Made private between bind and listen, so nobody else can ever connect.
    if (::bind(socket.fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        m_error = lastError();
        return false;
    }
    struct stat st;
    if (::chmod(addr.sun_path, S_IRWXU) != 0 || ::lstat(addr.sun_path, &st) != 0 || ::listen(socket.fd, 16) != 0) {
        m_error = lastError();
        ::unlink(addr.sun_path);
        return false;
    }
    m_fd = std::exchange(socket.fd, -1);
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HandoverServer::accept);
    m_error.clear();
    return true;
}

void HandoverServer::close()
{
    if (m_fd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st;
    if (::lstat(name.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(name.constData());
    ::close(m_fd);
    m_fd = -1;
}

void HandoverServer::accept()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return; // none left (or none to take now: the notifier calls again)
        if (m_open >= kMaxOpen)
            ::close(fd);
        else
            new Connection(fd, *this, m_open);
    }
}

Asked askToRaise(const QString &path, int timeout)
{
    const QDeadlineTimer deadline(qMax(timeout, 0));
    sockaddr_un addr;
    if (!address(path, addr))
        return Asked::NoSocket;
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0)
        return Asked::Silent;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Asked::NoSocket;
        // A full queue of connections: a kovra that is there but busy.
        return errno == EAGAIN || errno == EINTR ? Asked::Silent : Asked::Refused;
    }
    // Only a kovra of this user's: a short name sits in the shared temporary folder, where
    // another user could listen first and make every start end as if handed over.
    ucred peer = {};
    socklen_t peerSize = sizeof peer;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::geteuid())
        return Asked::Refused;
    for (qsizetype sent = 0; sent < kRequest.size();) {
        if (!waitFor(socket.fd, POLLOUT, deadline))
            return Asked::Silent;
        const ssize_t n = ::send(socket.fd, kRequest.constData() + sent, size_t(kRequest.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Asked::Silent;
        sent += qMax<ssize_t>(n, 0);
    }
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (!waitFor(socket.fd, POLLIN, deadline))
            return Asked::Silent;
        char buffer[4];
        const ssize_t n = ::recv(socket.fd, buffer, size_t(kAnswer.size() - answer.size()), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return Asked::Silent;
        if (n > 0)
            answer.append(buffer, n);
    }
    return answer == kAnswer ? Asked::Answered : Asked::Silent;
}

} // namespace app
