#pragma once

#include "TavroCore/SerialSettings.hpp"

#include <termios.h>

#include <cstdint>
#include <optional>

namespace tavro {

// The line-speed value for one of the eleven rates a terminal takes directly (300 to
// 230400); nothing for every other rate, which needs setCustomBaudRate().
std::optional<speed_t> standardSpeed(std::int64_t rate);

// The attributes a port applies, made from the line's current ones: raw mode; eight
// data bits unless dataBits is 7; parity; two stop bits only for stopBits 2; CLOCAL and
// CREAD; RTS/CTS or XON/XOFF flow control (never IXANY); reads that return as soon as
// one byte is there (VMIN 1, VTIME 0); the rate's speed, or 9600 for a non-standard rate.
termios lineAttributes(const termios& current, const SerialSettings& settings);

// Whether the open terminal is the slave side of a pseudo-terminal, such as a simulated
// instrument's.
bool isPseudoTerminal(int fd);

// The wanted attributes with the character size and parity of the line as it is. A
// pseudo-terminal keeps eight data bits without parity whatever it is told, and the C
// library reports the change it ignored as "Invalid argument"; since line settings change
// nothing in its bytes, a port on one is opened with what it accepts.
termios withCharacterFormatOf(const termios& line, termios wanted);

} // namespace tavro
