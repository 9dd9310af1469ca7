/*
 * Runs one blocking getaddrinfo call and copies the list it returns into plain values, so the
 * resolver's memory can be freed before returning. The result carries either addresses or an
 * error, also when the list yields nothing usable.
 */
#include "TavroSerial/TCPLookup.hpp"

#include "TavroPlatform/SystemError.hpp"
#include "TavroSerial/TCPSocket.hpp"

#include <netdb.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace tavro {

TCPLookupResult lookUpTCPAddresses(const std::string& host, std::uint16_t port)
{
    TCPLookupResult result;
    // A name with a NUL in it would silently resolve as its first part.
    if (host.find('\0') != std::string::npos) {
        result.error = gai_strerror(EAI_NONAME);
        return result;
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    char service[8] = {};
    // The last byte is kept out of reach and stays zero, so the digits are terminated; 65535 needs
    // five of the seven places.
    std::to_chars(service, service + sizeof service - 1, port);
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), service, &hints, &found);
    // Read at once, before another call can change errno.
    const int error = errno;
    if (status != 0) {
        // EAI_SYSTEM's own text is only "System error"; errno says what went wrong.
        result.error = status == EAI_SYSTEM ? systemErrorText(error) : std::string(gai_strerror(status));
        return result;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        // Also keeps the memcpy below within the fixed-size address.
        if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof(sockaddr_storage)) {
            continue;
        }
        TCPAddress address;
        address.family = entry->ai_family;
        address.socketType = entry->ai_socktype;
        address.protocol = entry->ai_protocol;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    // An empty list counts as an unknown name, so a caller without an error has at least one
    // address to try.
    if (result.addresses.empty()) {
        result.error = gai_strerror(EAI_NONAME);
    }
    return result;
}

} // namespace tavro
