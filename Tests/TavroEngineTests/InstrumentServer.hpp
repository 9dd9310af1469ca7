/*
 * Runs a small line-based TCP responder for tests on a background thread. The constructor opens
 * the listener and learns its port before starting the thread, so port() is valid as soon as
 * construction succeeds. The thread then waits on the stop event, the listener and the current
 * client together, collecting received bytes until whole lines can be looked up in the reply
 * table. The destructor signals the stop event and joins.
 */
#pragma once

#include "TavroPlatform/OwnedFd.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace tavro::test {

// An instrument on a TCP port of 127.0.0.1: it takes one client at a time and answers
// every CR LF line it knows with its reply (CR LF appended), on a thread of its own.
class InstrumentServer {
public:
    explicit InstrumentServer(std::map<std::string, std::string> replies) : replies_(std::move(replies))
    {
        // The port stays 0, so the system picks a free one; getsockname writes it back into
        // address.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!listener_.isOpen() || !stop_.isOpen() ||
            ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_.get(), 4) != 0 ||
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no loopback server");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~InstrumentServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
        // The thread uses the descriptors and replies, so it must end before the members are
        // destroyed.
        thread_.join();
    }

    InstrumentServer(const InstrumentServer&) = delete;
    InstrumentServer& operator=(const InstrumentServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve()
    {
        OwnedFd client;
        std::string pending;
        while (true) {
            // Without a client the third entry is left out of the poll.
            pollfd fds[] = {{stop_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}, {client.get(), POLLIN, 0}};
            if (::poll(fds, client.isOpen() ? 3 : 2, -1) < 0 || fds[0].revents != 0) {
                return;
            }
            if (fds[1].revents != 0) {
                // A new connection replaces the current client, and its half-received line is
                // dropped. The loop polls again because the results at hand describe the old
                // descriptor, and recv on the new one could block.
                client.reset(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
                pending.clear();
                continue;
            }
            char buffer[512];
            const auto got = ::recv(client.get(), buffer, sizeof buffer, 0);
            // Zero means the client closed, negative an error; either way the server waits for
            // another.
            if (got <= 0) {
                client.reset();
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            // One read may hold several lines or part of one: from "A\r\nB" the line "A" is
            // handled and "B" waits for the rest.
            for (auto end = pending.find("\r\n"); end != std::string::npos; end = pending.find("\r\n")) {
                const auto reply = replies_.find(pending.substr(0, end));
                pending.erase(0, end + 2);
                // Unknown lines get no answer.
                if (reply != replies_.end()) {
                    // MSG_NOSIGNAL keeps a client that has already left from ending the test
                    // program with SIGPIPE.
                    const std::string line = reply->second + "\r\n";
                    ::send(client.get(), line.data(), line.size(), MSG_NOSIGNAL);
                }
            }
        }
    }

    // Constant after construction, so the thread reads it without a lock.
    const std::map<std::string, std::string> replies_;
    OwnedFd listener_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    // Never read back, so one write keeps it readable.
    OwnedFd stop_{::eventfd(0, EFD_CLOEXEC)};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace tavro::test
