#include "TavroSerial/LineAttributes.hpp"

#include <linux/major.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <map>

namespace tavro {

std::optional<speed_t> standardSpeed(std::int64_t rate)
{
    static const std::map<std::int64_t, speed_t> rates{
        {300, B300},       {600, B600},       {1200, B1200},   {2400, B2400},
        {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400},
    };
    const auto found = rates.find(rate);
    if (found == rates.end()) {
        return std::nullopt;
    }
    return found->second;
}

termios lineAttributes(const termios& current, const SerialSettings& settings)
{
    termios attributes = current;
    ::cfmakeraw(&attributes);

    attributes.c_cflag &= ~(CSIZE | CREAD | CLOCAL | PARENB | PARODD | CSTOPB | CRTSCTS);
    attributes.c_cflag |= settings.dataBits == 7 ? CS7 : CS8;
    attributes.c_cflag |= CLOCAL | CREAD;
    switch (settings.parity) {
    case Parity::none:
        break;
    case Parity::even:
        attributes.c_cflag |= PARENB;
        break;
    case Parity::odd:
        attributes.c_cflag |= PARENB | PARODD;
        break;
    }
    if (settings.stopBits == 2) {
        attributes.c_cflag |= CSTOPB;
    }

    attributes.c_iflag &= ~(IXON | IXOFF | IXANY);
    switch (settings.flowControl) {
    case FlowControl::none:
        break;
    case FlowControl::rtsCts:
        // Linux has one flag for both directions of hardware flow control.
        attributes.c_cflag |= CRTSCTS;
        break;
    case FlowControl::xonXoff:
        attributes.c_iflag |= IXON | IXOFF;
        break;
    }

    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;

    const speed_t speed = standardSpeed(settings.baudRate).value_or(B9600);
    ::cfsetispeed(&attributes, speed);
    ::cfsetospeed(&attributes, speed);
    return attributes;
}

bool isPseudoTerminal(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    const unsigned deviceMajor = major(status.st_rdev);
    return (deviceMajor >= UNIX98_PTY_SLAVE_MAJOR && deviceMajor < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT)
        || deviceMajor == PTY_SLAVE_MAJOR;
}

termios withCharacterFormatOf(const termios& line, termios wanted)
{
    constexpr tcflag_t characterFormat = CSIZE | PARENB | PARODD;
    wanted.c_cflag = (wanted.c_cflag & ~characterFormat) | (line.c_cflag & characterFormat);
    return wanted;
}

} // namespace tavro
