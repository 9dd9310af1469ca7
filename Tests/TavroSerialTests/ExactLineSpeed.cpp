// On its own because the kernel's termios2 (<asm/termbits.h>), the only way to read a
// non-standard rate back, clashes with glibc's <termios.h> that the tests use elsewhere.
#include "ExactLineSpeed.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tavro::test {

std::optional<std::uint32_t> exactLineSpeed(int fd)
{
    termios2 attributes{};
    if (::ioctl(fd, TCGETS2, &attributes) != 0) {
        return std::nullopt;
    }
    return attributes.c_ospeed;
}

} // namespace tavro::test
