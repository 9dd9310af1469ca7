#pragma once

// A TCP server on 127.0.0.1 for byte-source tests: accepts on demand and talks through
// plain blocking-with-timeout helpers, so each test reads like the conversation it checks.

#include "TavroPlatform/Bytes.hpp"
#include "TavroPlatform/OwnedFd.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace tavro::test {

using namespace std::chrono_literals;

// Milliseconds left until deadline, for poll(2).
inline int msUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

inline sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline std::uint16_t boundPort(int fd)
{
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The server's end of one accepted connection.
class Peer {
public:
    explicit Peer(int fd = -1) : fd_(fd) {}

    bool isOpen() const { return fd_.isOpen(); }

    bool write(const std::string& text) const { return write(Bytes(text.begin(), text.end())); }
    bool write(const Bytes& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto sent = ::send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(sent);
        }
        return true;
    }

    // Reads until count bytes came, the peer closed, or the timeout ran out.
    Bytes read(std::size_t count, std::chrono::milliseconds timeout = 10s) const
    {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count) {
            pollfd fds = {fd_.get(), POLLIN, 0};
            if (::poll(&fds, 1, msUntil(deadline)) <= 0) {
                break;
            }
            std::uint8_t buffer[65536];
            const auto got = ::recv(fd_.get(), buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (got <= 0) {
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }

    std::string readText(std::size_t count) const
    {
        const auto bytes = read(count);
        return std::string(bytes.begin(), bytes.end());
    }

    // True when the other side closed within the timeout (after any bytes still queued).
    bool seesClose(std::chrono::milliseconds timeout = 10s) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            pollfd fds = {fd_.get(), POLLIN, 0};
            if (::poll(&fds, 1, msUntil(deadline)) <= 0) {
                return false;
            }
            std::uint8_t buffer[4096];
            const auto got = ::recv(fd_.get(), buffer, sizeof buffer, 0);
            if (got <= 0) {
                return true;
            }
        }
    }

    // Ends the connection with a reset instead of an orderly close.
    void reset()
    {
        const linger abort = {1, 0};
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close();
    }

    void close() { fd_.reset(); }

private:
    OwnedFd fd_;
};

class LoopbackServer {
public:
    // A backlog of 0 holds one unaccepted connection; Linux then drops further SYNs, so
    // the next client stays connecting for as long as the test needs.
    explicit LoopbackServer(int backlog = 8) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const auto address = loopbackAddress(0);
        ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(fd_.get(), backlog);
        port_ = boundPort(fd_.get());
    }

    std::uint16_t port() const { return port_; }

    // The next connection, or a closed Peer when none came within the timeout.
    Peer accept(std::chrono::milliseconds timeout = 10s) const
    {
        pollfd fds = {fd_.get(), POLLIN, 0};
        if (::poll(&fds, 1, static_cast<int>(timeout.count())) <= 0) {
            return Peer();
        }
        return Peer(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

    // A plain client connection to this server, for filling its backlog.
    int connectClient() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = loopbackAddress(port_);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return fd;
    }

    // How many IPv4 sockets of this machine are sending a SYN to this server.
    int connectingClients() const
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line); // column titles
        int count = 0;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = remote.find(':');
            if (colon != std::string::npos && std::stoul(remote.substr(colon + 1), nullptr, 16) == port_ &&
                state == "02") { // TCP_SYN_SENT
                ++count;
            }
        }
        return count;
    }

private:
    OwnedFd fd_;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 where nothing listens: bound once for its number, then released.
inline std::uint16_t refusedPort()
{
    const OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = loopbackAddress(0);
    ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return boundPort(fd.get());
}

} // namespace tavro::test
