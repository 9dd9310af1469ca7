/*
 * Receives the signals through a file descriptor that the main loop watches, so onSignal runs as
 * ordinary code and not inside a signal handler.
 */
#include "TavroApp/TerminationSignals.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <utility>

namespace tavro {

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

// Belongs before the start of other threads: they inherit the mask, and a thread without it could
// still take the signal the default way.
void TerminationSignals::block()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(MainLoop& loop, std::function<void(int signal)> onSignal)
{
    const sigset_t set = terminationSet();
    fd_.reset(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!fd_.isOpen()) {
        // Nobody would read them: let them end the program the plain way instead.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    watch_ = loop.watchFd(fd_.get(), [fd = fd_.get(), onSignal = std::move(onSignal)] {
        signalfd_siginfo info;
        // Reads until nothing is pending; the descriptor does not block, so the last read() fails
        // and ends the loop.
        while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            onSignal(static_cast<int>(info.ssi_signo));
        }
    });
}

TerminationSignals::~TerminationSignals()
{
    // Cancelled while fd_ still exists, because the callback holds only its number.
    watch_.cancel();
}

} // namespace tavro
