/*
 * Opens a pseudo-terminal's master and a second descriptor on its slave, both non-blocking, so
 * that a test can play the device. Waiting is left to read(), which polls the master against a
 * deadline; readPending() takes what is there and returns at once.
 */
#include "PseudoTerminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tavro::test {

PseudoTerminal::PseudoTerminal()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0
        || ::ptsname_r(master_, name, sizeof name) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    path_ = name;
    observer_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (observer_ < 0) {
        throw std::runtime_error("pseudo-terminal slave does not open");
    }
}

PseudoTerminal::~PseudoTerminal()
{
    ::close(observer_);
    closeMaster();
}

void PseudoTerminal::write(std::string_view bytes) const
{
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("pseudo-terminal master took less than asked");
    }
}

std::string PseudoTerminal::read(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < count) {
        // Rounded up, so a rest of 0.4 ms polls for 1 ms; rounded down it would be 0 and end the
        // wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        // Never takes more than is still missing, so bytes beyond count stay in the line for
        // readPending() to find.
        const auto got = ::read(master_, buffer, std::min(sizeof buffer, count - received.size()));
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

std::string PseudoTerminal::readPending() const
{
    std::string received;
    char buffer[4096];
    ssize_t got = 0;
    // The master is non-blocking: with nothing left, read() gives -1 and the loop ends.
    while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

void PseudoTerminal::closeMaster()
{
    // The -1 mark lets the destructor follow a test's own closeMaster() without closing the
    // descriptor twice.
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

} // namespace tavro::test
