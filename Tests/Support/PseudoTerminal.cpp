/*
 * Lets a test play a serial device over a pseudo-terminal. Descriptors are non-blocking, and
 * waiting is done by poll against a deadline fixed on entry, so data arriving in small pieces
 * cannot stretch a timeout. Reads return what has come so far instead of failing when time runs
 * out or the line ends.
 */
#include "Support/PseudoTerminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace tavro::test {

namespace {

// O_NOCTTY keeps the terminal from becoming the test process's controlling one, whose hang-up
// would send it a signal.
constexpr int lineFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    // Rounded up, because 0.4 ms cut to 0 would make poll return at once and end the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Opens a master and names its slave in path.
OwnedFd openMaster(std::string& path)
{
    OwnedFd master(::posix_openpt(lineFlags));
    char name[128] = {};
    if (!master.isOpen() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0
        || ::ptsname_r(master.get(), name, sizeof name) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    path = name;
    return master;
}

} // namespace

TerminalLine::TerminalLine(const std::string& path) : fd_(::open(path.c_str(), lineFlags))
{
    if (!fd_.isOpen()) {
        throw std::runtime_error("cannot open " + path);
    }
}

void TerminalLine::write(std::string_view bytes) const
{
    if (::write(fd(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("the line took less than asked");
    }
}

std::string TerminalLine::read(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < count) {
        pollfd ready{fd(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, millisecondsLeft(deadline));
        // A signal is no timeout: the loop polls again with the time that remains.
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        char buffer[4096];
        // Asks for no more than is still missing, so later bytes stay in the line for the next
        // read.
        const auto got = ::read(fd(), buffer, std::min(sizeof buffer, count - received.size()));
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

std::string TerminalLine::readPending() const
{
    std::string received;
    char buffer[4096];
    ssize_t got = 0;
    // Ends when the non-blocking read finds nothing more; on a blocking descriptor it would hang
    // here.
    while ((got = ::read(fd(), buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

bool TerminalLine::waitForHangUp(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        pollfd ready{fd(), POLLIN, 0};
        if (::poll(&ready, 1, millisecondsLeft(deadline)) <= 0) {
            return false;
        }
        // poll reports these two even though only POLLIN was requested.
        if (ready.revents & (POLLHUP | POLLERR)) {
            return true;
        }
        char buffer[256];
        // Input is read and thrown away, or poll would keep returning at once for the same bytes.
        // End of file or a read error counts as the other end being gone.
        if (::read(fd(), buffer, sizeof buffer) <= 0) {
            return true;
        }
    }
}

// openMaster fills path_ by reference, so path_ must be constructed first. The observer also keeps
// the slave side open, so the master sees no hang-up when the port under test closes.
PseudoTerminal::PseudoTerminal() : master_(openMaster(path_)), observer_(path_) {}

} // namespace tavro::test
