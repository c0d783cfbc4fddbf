#include "worker.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

namespace core {

Wakeup::Wakeup(std::function<void()> woken) : m_woken(std::move(woken))
{
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0) {
        // Out of descriptors: a queued call does the same, unseen by ThreadSanitizer.
        m_receiver = new QObject;
        return;
    }
    auto *notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] {
        // Plain read and write, which ThreadSanitizer's wrappers see.
        quint64 count = 0;
        if (::read(m_fd, &count, sizeof count) == sizeof count)
            m_woken();
    });
    m_receiver = notifier;
}

Wakeup::~Wakeup()
{
    delete m_receiver; // a call still due goes with it
    if (m_fd >= 0)
        ::close(m_fd);
}

void Wakeup::wake()
{
    if (m_fd >= 0) {
        // Only fails when the counter is full, and then a call is due anyway.
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
        return;
    }
    QMetaObject::invokeMethod(
        m_receiver, [this] { m_woken(); }, Qt::QueuedConnection);
}

} // namespace core
