#include "TavroSerial/TCPSocket.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tavro {

TCPSocket::~TCPSocket()
{
    close();
}

TCPSocket::TCPSocket(TCPSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TCPSocket& TCPSocket::operator=(TCPSocket&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void TCPSocket::close()
{
    if (fd_ >= 0) {
        // Not retried on EINTR: on Linux the descriptor is gone either way.
        ::close(std::exchange(fd_, -1));
    }
}

int TCPSocket::connect(const TCPAddress& address)
{
    close();
    fd_ = ::socket(address.family, address.socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd_ < 0) {
        return errno;
    }
    int result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address.address), address.length);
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
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

TCPSocket::Transfer TCPSocket::send(const Bytes& bytes) const
{
    while (true) {
        const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            return {static_cast<std::size_t>(sent), 0};
        }
        const int error = errno;
        if (error != EINTR) {
            return {0, error == EWOULDBLOCK ? EAGAIN : error};
        }
    }
}

TCPSocket::Transfer TCPSocket::receive(std::uint8_t* buffer, std::size_t capacity) const
{
    while (true) {
        const auto got = ::recv(fd_, buffer, capacity, 0);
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
