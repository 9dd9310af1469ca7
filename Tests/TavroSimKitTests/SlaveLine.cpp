/*
 * Implements the application's end of the pseudo-terminal with a non-blocking descriptor, which
 * the object owns from construction to destruction. The waiting calls fix one deadline at entry
 * and poll with the time left, so data arriving in pieces does not extend the timeout.
 */
#include "SlaveLine.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace tavro::test {

namespace {

// Rounds up so that 0.4 ms left still waits 1 ms, and stops at 0 because poll takes a negative
// timeout as no limit.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

} // namespace

SlaveLine::SlaveLine(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (fd_ < 0) {
        throw std::runtime_error("cannot open " + path);
    }
}

SlaveLine::~SlaveLine()
{
    ::close(fd_);
}

void SlaveLine::write(std::string_view bytes) const
{
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("the line took less than asked");
    }
}

std::string SlaveLine::read(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < count) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, millisecondsLeft(deadline)) <= 0) {
            break;
        }
        char buffer[1024];
        // The cap leaves bytes beyond count in the terminal for the next read.
        const auto got = ::read(fd_, buffer, std::min(sizeof buffer, count - received.size()));
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

bool SlaveLine::waitForHangUp(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, millisecondsLeft(deadline)) <= 0) {
            return false;
        }
        if (ready.revents & (POLLHUP | POLLERR)) {
            return true;
        }
        // Pending input is read and discarded; left there, it would make each poll return at once.
        char buffer[256];
        if (::read(fd_, buffer, sizeof buffer) <= 0) {
            return true;
        }
    }
}

} // namespace tavro::test
