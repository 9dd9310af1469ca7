#pragma once

#include "TavroPlatform/Bytes.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroSerial/TCPLookup.hpp"

#include <cstddef>
#include <string>

namespace tavro {

// A non-blocking TCP client socket that owns its descriptor and closes it once. Every
// call returns the error number of the failing system call, read right after it.
class TCPSocket {
public:
    int fd() const { return fd_.get(); }
    bool isOpen() const { return fd_.isOpen(); }
    void close() { fd_.reset(); }

    // Opens a socket for address and starts connecting without blocking: 0 when the
    // connection stands at once, EINPROGRESS while it is under way (wait for
    // writability, then ask connectError()), else the error and the socket is closed.
    int connect(const TCPAddress& address);
    // The outcome of a connect that was under way, once the socket turned writable.
    int connectError() const;

    struct Transfer {
        std::size_t count = 0; // bytes moved; 0 with error 0 means the peer ended the stream
        int error = 0;         // EAGAIN when nothing could be moved without blocking
    };
    // Writes as much of bytes as the socket takes now; never raises SIGPIPE.
    Transfer send(const Bytes& bytes) const;
    // One read of at most capacity bytes into buffer.
    Transfer receive(std::uint8_t* buffer, std::size_t capacity) const;

private:
    OwnedFd fd_;
};

} // namespace tavro
