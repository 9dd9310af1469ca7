/*
 * Wraps the socket calls so that errors come back as values and an interrupted call is dealt with
 * here. connect() starts an attempt whose outcome connectError() gives later; send() and receive()
 * make one successful transfer per call and leave waiting to the caller.
 */
#include "TavroSerial/TCPSocket.hpp"

#include <sys/socket.h>

#include <cerrno>

namespace tavro {

int TCPSocket::connect(const TCPAddress& address)
{
    // Drops the socket of an earlier attempt, so one object can go through a list of addresses.
    close();
    const int fd = ::socket(address.family, address.socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd < 0) {
        return errno;
    }
    fd_.reset(fd);
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length);
    // Taken before close(), which may change errno.
    int error = result == 0 ? 0 : errno;
    // An interrupted non-blocking connect goes on in the background, like EINPROGRESS.
    if (error == EINTR) {
        error = EINPROGRESS;
    }
    if (error != 0 && error != EINPROGRESS) {
        close();
    }
    return error;
}

int TCPSocket::connectError() const
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the outcome can be fetched only once.
    if (::getsockopt(fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

TCPSocket::Transfer TCPSocket::send(const Bytes& bytes) const
{
    while (true) {
        const auto sent = ::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            return {static_cast<std::size_t>(sent), 0};
        }
        const int error = errno;
        if (error != EINTR) {
            // Both names for "would block" become EAGAIN, so callers test one value.
            return {0, error == EWOULDBLOCK ? EAGAIN : error};
        }
    }
}

TCPSocket::Transfer TCPSocket::receive(std::uint8_t* buffer, std::size_t capacity) const
{
    while (true) {
        const auto got = ::recv(fd(), buffer, capacity, 0);
        if (got >= 0) {
            return {static_cast<std::size_t>(got), 0};
        }
        const int error = errno;
        if (error != EINTR) {
            return {0, error == EWOULDBLOCK ? EAGAIN : error};
        }
    }
}

} // namespace tavro
