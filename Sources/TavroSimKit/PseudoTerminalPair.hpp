#pragma once

#include "TavroPlatform/OwnedFd.hpp"

#include <functional>
#include <string>

namespace tavro {

// Both ends of a pseudo-terminal for a simulated instrument: the master it reads and
// writes, and the slave it holds open so that the master stays usable while devices
// open and close the slave's path. Both are close-on-exec.
struct PseudoTerminalPair {
    // Puts a terminal into raw mode; 0, or the error number of the failing call.
    using RawMode = std::function<int(int fd)>;

    OwnedFd master;
    OwnedFd slave;
    std::string slavePath;

    // No echo, no line editing, no signal characters, no translation, 8-bit characters,
    // applied at once.
    static int makeRaw(int fd);

    // Opens a pair with the slave in raw mode and a non-blocking master. Throws SimError
    // when a step fails, with nothing left open. A slave that cannot be made raw fails
    // too: it would echo every reply back to the master, where it reads as a command.
    static PseudoTerminalPair open(const RawMode& rawMode = makeRaw);
};

} // namespace tavro
