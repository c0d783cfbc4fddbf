#include "end_signals.h"

#include "text/recovery_keeper.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace app {
namespace {
#ifdef Q_OS_UNIX
// The handler may only write to a descriptor; the event thread reads it and does the work.
int signalPipe[2] = {-1, -1};

// Should the event thread never come to it (stuck in a long step), the program still ends.
// Until then a save that is writing ends and then the copies are written. Measured: a 256 MiB
// text takes 1.5 s of work to save or to copy (a busy 15-core machine), and writing it at 10 MB/s
// (a slow USB stick) takes 27 s more; one save and another window's copy of that size, on a
// machine three times slower, take about 65 s. A desktop session kills what has not ended after
// 90 s.
constexpr unsigned kLastChanceSeconds = 75;
// Set by the first signal only: a second one must not put the end off.
volatile sig_atomic_t alarmSet = 0;

extern "C" void onEndSignal(int sig)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    if (!alarmSet) {
        alarmSet = 1;
        ::alarm(kLastChanceSeconds);
    }
    errno = saved;
}
#endif
} // namespace

void keepUnsavedTextsAtEnd(QGuiApplication &application, std::function<void()> ending)
{
#ifndef QT_NO_SESSIONMANAGER
    // The session ends the program itself afterwards.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [ending](QSessionManager &) {
        if (ending)
            ending();
        text::RecoveryKeeper::keepAll();
    });
#endif
#ifdef Q_OS_UNIX
    // Non-blocking, so a burst of signals can never stall the handler on a full pipe.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qWarning("kovra: no signal handling; unsaved text is not kept when the program is ended");
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [ending] {
        unsigned char byte = 0;
        if (::read(signalPipe[0], &byte, 1) != 1)
            return;
        if (ending)
            ending();
        text::RecoveryKeeper::keepAll();
        // End as the signal would have ended the program.
        const int sig = byte;
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
#else
    Q_UNUSED(application);
#endif
}

} // namespace app
