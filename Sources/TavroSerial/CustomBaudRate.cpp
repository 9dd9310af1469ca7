// Exists on its own because an arbitrary line speed needs the kernel's termios2 from
// <asm/termbits.h>, whose definitions clash with glibc's <termios.h>: no file may include
// both, so nothing else of the serial code lives here.
#include "TavroSerial/CustomBaudRate.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <limits>

namespace tavro {

int setCustomBaudRate(int fd, std::int64_t rate)
{
    if (rate <= 0 || rate > std::numeric_limits<speed_t>::max()) {
        return EINVAL;
    }
    termios2 attributes{};
    if (::ioctl(fd, TCGETS2, &attributes) != 0) {
        return errno;
    }
    // BOTHER in both speed fields: the exact rates then come from c_ispeed and c_ospeed.
    attributes.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    attributes.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    attributes.c_ispeed = static_cast<speed_t>(rate);
    attributes.c_ospeed = static_cast<speed_t>(rate);
    if (::ioctl(fd, TCSETS2, &attributes) != 0) {
        return errno;
    }
    return 0;
}

} // namespace tavro
