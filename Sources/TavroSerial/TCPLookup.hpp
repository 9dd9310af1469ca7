#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// One address that a host name stands for, ready for socket(2) and connect(2).
struct TCPAddress {
    int family = AF_UNSPEC;
    int socketType = SOCK_STREAM;
    int protocol = 0;
    sockaddr_storage address = {};
    socklen_t length = 0;
};

// The addresses of a host in the resolver's order, or the resolver's reason.
struct TCPLookupResult {
    std::vector<TCPAddress> addresses;
    // Present when the name did not resolve; then addresses is empty.
    std::optional<std::string> error;
};

// Resolves host (a name or a numeric address) for a TCP connection to port, offering
// only address families that this machine has configured. Blocks for as long as the
// resolver takes, so it never runs on a source's queue.
TCPLookupResult lookUpTCPAddresses(const std::string& host, std::uint16_t port);

} // namespace tavro
