/*
 * Carries a termination signal from its handler into the event loop. The handler records the
 * signal, signals the engines and writes one byte to a pipe; a notifier on the other end then
 * calls the callback, where ordinary Qt code may run again.
 */
#include "run/TerminationSignals.h"

#include "run/EngineProcessGroups.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane::TerminationSignals {
namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t firstSignal = 0;
int wakeRead = -1;
int wakeWrite = -1;

void setAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// Runs in signal context, so only async-signal-safe work belongs here; errno is restored because
// the interrupted code may be about to read it.
extern "C" void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    if (firstSignal == 0)
        firstSignal = signal;
    EngineProcessGroups::signalAll(SIGTERM);
    // Asked twice, the process ends at once.
    for (const int s : handledSignals)
        setAction(s, SIG_DFL);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

void install(std::function<void(int)> onSignal) {
    if (wakeRead >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    // Lives as long as the application object, which the notifier needs.
    auto* notifier =
        new QSocketNotifier(wakeRead, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onSignal] {
        char byte = 0;
        // Empties the pipe; the loop ends because the read end is non-blocking.
        while (::read(wakeRead, &byte, 1) == 1) {
        }
        notifier->setEnabled(false);
        if (onSignal)
            onSignal(firstSignal);
    });
    // Handlers go in last, since they write to wakeWrite.
    for (const int s : handledSignals)
        setAction(s, onTerminationSignal);
}

// QCoreApplication::exit does not affect loops begun later, so the timer repeats it in whichever
// loop runs next. SIGTERM (15) gives status 143.
void endEveryLoop(int signal) {
    QCoreApplication::exit(128 + signal);
    auto* again = new QTimer(QCoreApplication::instance());
    QObject::connect(again, &QTimer::timeout, again,
                     [signal] { QCoreApplication::exit(128 + signal); });
    again->start(20);
}

int received() {
    return firstSignal;
}

} // namespace sorvane::TerminationSignals
