/*
 * Opens both ends in the order the system calls need: the master is granted and unlocked before
 * the slave is opened by name. Each descriptor goes into an OwnedFd at once, so a throw at a later
 * step closes what is already open.
 */
#include "TavroSimKit/PseudoTerminalPair.hpp"

#include "TavroSimKit/SimError.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>

namespace tavro {

namespace {

[[noreturn]] void failWithErrno(std::string_view step)
{
    // Copied first, since building the exception may itself change errno.
    const int error = errno;
    throw SimError(step, error);
}

} // namespace

int PseudoTerminalPair::makeRaw(int fd)
{
    termios attributes{};
    // The current settings are read first because cfmakeraw changes only some of the fields.
    if (::tcgetattr(fd, &attributes) != 0) {
        return errno;
    }
    ::cfmakeraw(&attributes);
    if (::tcsetattr(fd, TCSANOW, &attributes) != 0) {
        return errno;
    }
    return 0;
}

PseudoTerminalPair PseudoTerminalPair::open(const RawMode& rawMode)
{
    PseudoTerminalPair pair;
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    pair.master = OwnedFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pair.master.isOpen()) {
        failWithErrno("Opening a pseudo-terminal");
    }
    if (::grantpt(pair.master.get()) != 0) {
        failWithErrno("Granting the pseudo-terminal");
    }
    if (::unlockpt(pair.master.get()) != 0) {
        failWithErrno("Unlocking the pseudo-terminal");
    }
    char name[128] = {};
    // Here the error number is the return value, so errno is not consulted.
    if (const int error = ::ptsname_r(pair.master.get(), name, sizeof name); error != 0) {
        throw SimError("Naming the pseudo-terminal", error);
    }
    pair.slave = OwnedFd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!pair.slave.isOpen()) {
        failWithErrno("Opening the pseudo-terminal's slave");
    }
    if (const int error = rawMode(pair.slave.get()); error != 0) {
        throw SimError("Raw mode on the pseudo-terminal", error);
    }
    pair.slavePath = name;

    // Without it a reply the peer does not read would block the simulator's queue; a
    // failure is not worth giving up for.
    if (const int flags = ::fcntl(pair.master.get(), F_GETFL); flags >= 0) {
        ::fcntl(pair.master.get(), F_SETFL, flags | O_NONBLOCK);
    }
    return pair;
}

} // namespace tavro
