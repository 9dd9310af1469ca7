/*
 * Releases a terminal in order: both terminal calls need the descriptor still open, so the reset
 * comes last.
 */
#include "TavroSerial/TtyDescriptor.hpp"

#include <sys/ioctl.h>
#include <termios.h>

#include <utility>

namespace tavro {

TtyDescriptor& TtyDescriptor::operator=(TtyDescriptor&& other) noexcept
{
    // Without this test a self-move would close the descriptor it should keep.
    if (this != &other) {
        close();
        fd_ = std::move(other.fd_);
    }
    return *this;
}

void TtyDescriptor::close()
{
    if (!fd_.isOpen()) {
        return;
    }
    ::ioctl(fd_.get(), TIOCNXCL);
    ::tcflush(fd_.get(), TCIOFLUSH);
    fd_.reset();
}

} // namespace tavro
