#include "TavroSerial/TtyDescriptor.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace tavro {

TtyDescriptor::TtyDescriptor(TtyDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TtyDescriptor& TtyDescriptor::operator=(TtyDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void TtyDescriptor::close()
{
    if (fd_ < 0) {
        return;
    }
    ::ioctl(fd_, TIOCNXCL);
    ::tcflush(fd_, TCIOFLUSH);
    ::close(std::exchange(fd_, -1));
}

} // namespace tavro
